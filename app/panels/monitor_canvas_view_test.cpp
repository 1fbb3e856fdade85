#include "app/panels/monitor_canvas_view.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/panels/safe_area_guides_view.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace monitor_canvas_view_test {

using testing::grab;
using testing::near;
using testing::WorkspaceFixture;

// Sets the process-wide backing scale for one test.
struct ScopedBackingScale {
  explicit ScopedBackingScale(std::optional<double> scale)
      : old(MonitorCanvasView::backingScaleOverride) {
    MonitorCanvasView::backingScaleOverride = scale;
  }
  ~ScopedBackingScale() { MonitorCanvasView::backingScaleOverride = old; }
  std::optional<double> old;
};

QImage filled(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(MonitorCanvasView, ReportsThePicturesPixelSizeOnlyWhenItChanges) {
  ScopedBackingScale scale(2);
  WorkspaceFixture f(testing::timeline(2));
  MonitorCanvasView canvas(f.workspace.get());
  QSignalSpy reports(&f.workspace->playback(), &PlaybackEngine::monitorPixelSizeChanged);
  canvas.show();  // a hidden widget hears of its size only when shown
  canvas.resize(1000, 600);
  EXPECT_EQ(canvas.imageFrame(), QRectF(14, 26, 972, 548));
  EXPECT_EQ(f.workspace->playback().monitorPixelSize(), (PixelSize{1944, 1096}));
  reports.clear();

  canvas.relayout();  // the same picture
  EXPECT_EQ(reports.count(), 0);

  canvas.resize(28, 600);  // too small: nothing reported, the last size stays
  EXPECT_EQ(canvas.imageFrame(), QRectF());
  EXPECT_EQ(reports.count(), 0);
  EXPECT_EQ(f.workspace->playback().monitorPixelSize(), (PixelSize{1944, 1096}));

  canvas.resize(1000, 600);
  f.workspace->setMonitorZoom(MonitorZoom::actual);
  EXPECT_EQ(canvas.imageFrame(), QRectF(20, 30, 960, 540));
  EXPECT_EQ(f.workspace->playback().monitorPixelSize(), (PixelSize{1920, 1080}));
}

TEST(MonitorCanvasView, BackingScaleIsTwoOffScreenAndTheOverrideWhenSet) {
  MonitorCanvasView canvas(nullptr);
  {
    ScopedBackingScale none(std::nullopt);
    EXPECT_EQ(canvas.backingScale(), 2);  // in no window yet
    canvas.resize(800, 600);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    EXPECT_EQ(canvas.backingScale(), canvas.devicePixelRatioF());
  }
  ScopedBackingScale one(1);
  canvas.setZoom(MonitorZoom::actual);
  EXPECT_EQ(canvas.imageFrame(), QRectF(-560, -240, 1920, 1080));
}

TEST(MonitorCanvasView, FollowsTheWorkspacesZoomSequenceAndGuides) {
  ScopedBackingScale scale(2);
  WorkspaceFixture f(testing::timeline(1));
  MonitorCanvasView canvas(f.workspace.get());
  canvas.resize(1000, 600);
  EXPECT_TRUE(canvas.guidesView()->isHidden());

  f.preferences.setShowSafeAreaGuides(true);
  EXPECT_FALSE(canvas.guidesView()->isHidden());
  // Over the whole view, so the labels have the margin around the picture, marking the picture.
  EXPECT_EQ(canvas.guidesView()->geometry(), canvas.rect());
  EXPECT_EQ(canvas.guidesView()->picture(), canvas.imageFrame());
  f.preferences.setShowSafeAreaGuides(false);
  EXPECT_TRUE(canvas.guidesView()->isHidden());

  f.workspace->apply(QStringLiteral("Change Canvas"), [](Project& project) {
    project.sequence.setSize({1080, 1920});
  });
  EXPECT_EQ(canvas.canvasSize(), (PixelSize{1080, 1920}));
  EXPECT_EQ(canvas.guidesView()->canvasSize(), (PixelSize{1080, 1920}));
  EXPECT_EQ(canvas.imageFrame().height(), 572);
}

TEST(MonitorCanvasView, ReadsAsOnePictureToAssistiveTechnology) {
  MonitorCanvasView canvas(nullptr);
  canvas.resize(1000, 600);
  canvas.setShowsGuides(true);
  canvas.show();
  testing::processPendingEvents();
  ASSERT_TRUE(canvas.guidesView()->isVisible());
  QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&canvas);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->role(), QAccessible::Graphic);
  EXPECT_EQ(picture->text(QAccessible::Name), "Program monitor");
  QAccessibleInterface* guides = QAccessible::queryAccessibleInterface(canvas.guidesView());
  ASSERT_NE(guides, nullptr);
  EXPECT_TRUE(guides->state().invisible);
}

// The keys move the playhead over the focused picture; its description says where, so the
// move is heard where the focus is. Without the focus nothing is said.
TEST(MonitorCanvasView, APlayheadMoveOverTheFocusedPictureIsHeard) {
  WorkspaceFixture f(testing::timeline(2, 30));
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* elsewhere = new QLineEdit;
  auto* canvasWidget = new MonitorCanvasView(f.workspace.get());
  MonitorCanvasView& canvas = *canvasWidget;
  column->addWidget(elsewhere);
  column->addWidget(canvasWidget);
  window.resize(400, 300);
  ASSERT_TRUE(testing::showActive(window));
  elsewhere->setFocus();
  testing::processPendingEvents();
  testing::AccessibleEventLog log;
  f.workspace->step(1);  // the keys are elsewhere
  canvas.setFocus();
  testing::processPendingEvents();
  ASSERT_TRUE(canvas.hasFocus());
  f.workspace->step(1);
  f.workspace->goToEnd();
  std::vector<QString> told;
  for (const auto& e : log.from(&canvas))
    if (e.type == QAccessible::DescriptionChanged) told.push_back(e.description);
  EXPECT_EQ(told, (std::vector<QString>{"Playhead at 00:00:00:02", "Playhead at 00:00:01:29"}));
}

TEST(MonitorCanvasView, TheNewestCanvasReceivesFramesAndAnOlderOneLeavesItAlone) {
  ScopedBackingScale scale(2);
  WorkspaceFixture f(testing::timeline(2));
  PlaybackEngine& engine = f.workspace->playback();
  auto first = std::make_unique<MonitorCanvasView>(f.workspace.get());
  EXPECT_EQ(engine.onFrameOwner(), first.get());
  MonitorCanvasView second(f.workspace.get());
  EXPECT_EQ(engine.onFrameOwner(), &second);

  first.reset();
  EXPECT_EQ(engine.onFrameOwner(), &second);
  engine.requestFrame(1, true);
  EXPECT_TRUE(testing::processEventsUntil([&] { return !second.image().isNull(); }));

  // A canvas that goes away while it receives frames stops the delivery with it.
  auto third = std::make_unique<MonitorCanvasView>(f.workspace.get());
  EXPECT_FALSE(third->image().isNull());  // the picture on show arrives at once
  third.reset();
  EXPECT_EQ(engine.onFrameOwner(), nullptr);
  engine.requestFrame(0, true);
  EXPECT_TRUE(testing::processEventsUntil([&] { return engine.isIdle(); }));
}

TEST(MonitorCanvasView, AClickActivatesTheMonitorOnceAndWithoutAWorkspaceOnlyFocuses) {
  ScopedBackingScale scale(2);
  WorkspaceFixture f(testing::timeline(1));
  auto canvas = std::make_unique<MonitorCanvasView>(f.workspace.get());
  canvas->resize(400, 300);
  QSignalSpy writes(&f.workspace->editor(), &EditorState::activePanelChanged);
  QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(f.workspace->editor().activePanel(), WorkspacePanel::monitor);
  EXPECT_EQ(writes.count(), 1);

  f.workspace.reset();
  QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(10, 10));
  canvas->resize(500, 300);
  canvas->detachFromPlayback();
  EXPECT_EQ(canvas->imageFrame(), QRectF(14, 17, 472, 266));
  canvas.reset();  // detaching again on the way out is harmless
}

TEST(MonitorCanvasView, PaintsTheBackgroundTheLatestFrameAndBlackBeforeTheFirst) {
  ScopedBackingScale scale(2);
  MonitorCanvasView canvas(nullptr);
  canvas.resize(1000, 600);
  canvas.relayout();
  QImage picture = grab(canvas);
  EXPECT_TRUE(near(picture.pixel(5, 5), Theme::background));
  EXPECT_TRUE(near(picture.pixel(500, 300), Qt::black));

  // A frame much larger than the picture is drawn from a smooth copy: still the frame's colour.
  for (QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
    canvas.showFrame(filled(size, QColor(200, 40, 40)));
    picture = grab(canvas);
    EXPECT_TRUE(near(picture.pixel(14, 26), QColor(200, 40, 40)));
    EXPECT_TRUE(near(picture.pixel(985, 573), QColor(200, 40, 40)));
    EXPECT_TRUE(near(picture.pixel(13, 300), Theme::background));
    EXPECT_TRUE(near(picture.pixel(500, 25), Theme::background));
  }
  canvas.showFrame(QImage());  // no picture: black again
  EXPECT_TRUE(near(grab(canvas).pixel(500, 300), Qt::black));
}

// How much a row of the picture still varies: fine detail kept, or averaged away.
int rowContrast(const QImage& image, int y, int from, int to) {
  int low = 255, high = 0;
  for (int x = from; x < to; ++x) {
    const int level = qRed(image.pixel(x, y));
    low = std::min(low, level);
    high = std::max(high, level);
  }
  return high - low;
}

TEST(MonitorCanvasView, AFrameUpToTwiceTheDevicePictureIsDrawnDirectlyAtTheBackingScale) {
  // 4K in a 972 × 548 picture at scale 2 (1944 × 1096 device pixels): under twice the picture,
  // so drawn as it is, even when the widget itself sits on a display of ratio 1. Two-pixel
  // stripes survive that; a copy made for ratio 1 would have averaged them to grey.
  ScopedBackingScale scale(2);
  MonitorCanvasView canvas(nullptr);
  canvas.resize(1000, 600);
  canvas.relayout();
  QImage stripes(3840, 2160, QImage::Format_RGB32);
  for (int x = 0; x < stripes.width(); ++x)
    for (int y = 0; y < stripes.height(); ++y)
      stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  canvas.showFrame(stripes);
  QImage target(QSize(1000, 600) * 2, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(2);
  target.fill(Qt::transparent);
  canvas.render(&target);
  EXPECT_GT(rowContrast(target, 600, 100, 1900), 128);
}

TEST(SafeAreaGuidesView, DrawsStrokesShadingLabelsAndCrossOnlyWhereThereIsRoom) {
  const QColor grey(128, 128, 128);
  SafeAreaGuidesView guides;
  guides.setCanvasSize({1080, 1920});
  guides.resize(472, 840);
  QImage picture = grab(guides, Qt::black);
  // The interface zone's outside is shaded in the accent, its edge dashed.
  EXPECT_TRUE(near(picture.pixel(5, 5), testing::blend(Theme::accent, 0.16, Qt::black), 3));
  EXPECT_TRUE(near(picture.pixel(200, 400), Qt::black));
  int accentOnEdge = 0;
  for (int y = 101; y < 671; ++y)
    if (near(picture.pixel(28, y), testing::blend(Theme::accent, 0.9, Qt::black), 8))
      ++accentOnEdge;
  EXPECT_GT(accentOnEdge, 200);
  EXPECT_LT(accentOnEdge, 500);  // dashed, not solid
  guides.setCanvasSize({1920, 1080});
  // A label's dark backing sits just inside title safe's top-left corner, only where it fits.
  for (const auto& [size, labelled] :
       {std::pair{QSize(220, 160), true}, {QSize(200, 150), false}}) {
    guides.resize(size);
    const QRectF title = guides.guideFrames()[1].second;
    picture = grab(guides, grey);
    const QRgb backing =
        picture.pixel(static_cast<int>(title.left() + 25), static_cast<int>(title.top() + 3.5));
    EXPECT_EQ(near(backing, testing::blend(Qt::black, 0.45, grey), 3), labelled)
        << testing::describe(backing);
    // The action-safe stroke in translucent white.
    const QRectF action = guides.guideFrames()[0].second;
    EXPECT_TRUE(near(picture.pixel(static_cast<int>(action.left()), size.height() / 2 + 20),
                     testing::blend(Qt::white, 0.42, grey), 3));
    // The centre cross, 14 points across, its middle covered once.
    const int cy = static_cast<int>(std::round(size.height() / 2.0));
    const int cx = static_cast<int>(std::round(size.width() / 2.0));
    EXPECT_TRUE(near(picture.pixel(cx, cy), testing::blend(Qt::white, 0.6, grey), 3));
    EXPECT_TRUE(near(picture.pixel(cx - 6, cy), testing::blend(Qt::white, 0.6, grey), 3));
    EXPECT_TRUE(near(picture.pixel(cx - 8, cy), grey));
    EXPECT_TRUE(near(picture.pixel(cx + 8, cy), grey));
  }

  guides.resize(8, 200);  // nothing at all
  picture = grab(guides, grey);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ASSERT_TRUE(near(picture.pixel(x, y), grey));
}

TEST(SafeAreaGuidesView, NoLabelSitsOnAnotherGuidesLineOrOnAnotherLabel) {
  // Each frame's line is a point wide on its edge: a backing must keep clear of it, lying
  // wholly inside the frame or wholly outside.
  const auto clearOf = [](const QRectF& backing, const QRectF& frame) {
    const QRectF line = frame.adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF inside = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    return inside.contains(backing) || !line.intersects(backing);
  };
  // Monitors from the smallest that shows labels to a large one, the picture fitted as the
  // canvas fits it, and pictures shown at their actual size that fill or pass the view.
  struct Case {
    PixelSize canvas;
    QSize view;
    MonitorZoom zoom;
  };
  const Case cases[] = {{{1080, 1920}, {251, 424}, MonitorZoom::fit},
                        {{1080, 1920}, {500, 868}, MonitorZoom::fit},
                        {{1920, 1080}, {312, 188}, MonitorZoom::fit},
                        {{1920, 1080}, {400, 250}, MonitorZoom::fit},
                        {{1920, 1080}, {619, 360}, MonitorZoom::fit},
                        {{1920, 1080}, {1428, 816}, MonitorZoom::fit},
                        {{1920, 1080}, {960, 540}, MonitorZoom::actual},
                        {{1920, 1080}, {900, 700}, MonitorZoom::actual}};
  SafeAreaGuidesView guides;
  for (const Case& c : cases) {
    for (double scale : {1.0, 1.1, 1.25}) {
      SCOPED_TRACE(::testing::Message()
                   << c.view.width() << " × " << c.view.height() << " "
                   << (c.zoom == MonitorZoom::fit ? "fit" : "actual") << ", scale " << scale);
      guides.setCanvasSize(c.canvas);
      guides.resize(c.view);
      guides.setPicture(MonitorGeometry::imageFrame(QSizeF(c.view), c.canvas, c.zoom, 2));
      guides.setTextScale(scale);
      const auto labels = guides.labels();
      const auto frames = guides.guideFrames();
      for (std::size_t i = 0; i < labels.size(); ++i) {
        const QRectF backing = labels[i].backing;
        EXPECT_TRUE(QRectF(QPointF(), QSizeF(c.view)).contains(backing));
        for (const auto& [kind, frame] : frames)
          EXPECT_TRUE(clearOf(backing, frame))
              << labels[i].text.toStdString() << " on the line of guide " << static_cast<int>(kind);
        for (std::size_t j = i + 1; j < labels.size(); ++j)
          EXPECT_FALSE(backing.intersects(labels[j].backing));
      }
      // Action safe's label stands outside its frame, against its line at the right-hand
      // corner, so it names the outer frame alone; a fitted picture always has the room.
      const auto action = std::find_if(labels.begin(), labels.end(), [](const auto& label) {
        return label.text == "Action safe";
      });
      if (c.zoom == MonitorZoom::fit) {
        ASSERT_NE(action, labels.end());
        EXPECT_EQ(labels.size(), frames.size());
      }
      if (action == labels.end()) continue;
      const QRectF outer = frames[0].second;
      const QRectF backing = action->backing;
      EXPECT_FALSE(backing.intersects(outer.adjusted(-1, -1, 1, 1)));
      EXPECT_DOUBLE_EQ(backing.right(), outer.right() - 2);
      const double gap = std::min(std::abs(backing.bottom() - outer.top()),
                                  std::abs(backing.top() - outer.bottom()));
      EXPECT_LE(gap, 2.0) << "away from its line";
    }
  }
  guides.setPicture(QRectF(0, 0, 219, 400));  // too narrow for labels
  EXPECT_TRUE(guides.labels().empty());
}

TEST(SafeAreaGuidesView, LabelsFollowTheTextScaleAndNeverTakeThePointer) {
  SafeAreaGuidesView guides;
  for (const auto& [scale, points] : {std::pair{1.0, 9.5}, {1.1, 10.5}, {1.25, 12.0}}) {
    guides.setTextScale(scale);
    EXPECT_EQ(guides.labelPoints(), points);
  }
  EXPECT_TRUE(guides.testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace monitor_canvas_view_test
}  // namespace quorvale::app
