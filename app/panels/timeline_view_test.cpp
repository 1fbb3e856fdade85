/*
 * Drives a shown timeline with synthetic mouse, key, wheel, pinch and drag events and checks what
 * they do to the editor state, the project and the undo stack. The x positions in the tests follow
 * from the layout each one sets, with clips laid end to end from the inset of 10. The render-count
 * test must first let thumbnail work finish, since a late thumbnail redraws the canvas. Menus and
 * drops are asked of the canvas directly, apart from one pass through Qt's drag events. Override
 * cursors belong to the whole application, so a drag has to end before its test does.
 */
#include "app/panels/timeline_view.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>

#include "app/kit/menu_mnemonics.hpp"
#include "app/panels/playhead_view.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_test_support.hpp"
#include "app/workspace/asset_drag_payload.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app {
namespace timeline_view_test {

using quorvale::testing_support::durations;
using quorvale::testing_support::order;
using testing::clipID;
using testing::sendMouse;
using testing::timeline;
using testing::TimelineFixture;

// Small text: ruler 0..26, clip lane 34..102, soundtrack lane 110..154.
constexpr double laneY = 80;
constexpr double rulerY = 10;

// The view is declared after the workspace's fixture and so is destroyed before it. Its size of
// 400 by 170 is part of the expected numbers: the edge scroll and the playhead's limits depend on
// the width. Pending events are run once, so that work queued by showing the view is done before a
// test begins.
struct ViewFixture {
  explicit ViewFixture(Project project, bool online = true) : f(std::move(project), online) {
    view = std::make_unique<TimelineView>(&f.workspace());
    view->resize(400, 170);
    view->show();
    testing::processPendingEvents();
  }
  TimelineCanvasView* canvas() const { return view->canvas(); }
  void press(double x, double y, Qt::KeyboardModifiers m = {}) {
    sendMouse(canvas(), QEvent::MouseButtonPress, {x, y}, m);
  }
  void move(double x, double y) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), canvas()->mapToGlobal(QPointF(x, y)),
                      Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas(), &event);
  }
  void release(double x, double y) { sendMouse(canvas(), QEvent::MouseButtonRelease, {x, y}); }
  // Sent straight to the canvas, so the test does not depend on which widget has the keyboard
  // focus.
  void escape() {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &event);
  }

  TimelineFixture f;
  std::unique_ptr<TimelineView> view;
};

// The threshold is 3 points from the press: 100 to 102 remains a click, which narrows the
// selection to the clip under it on release, and 100 to 103 starts the reorder with the selection
// whole.
TEST(TimelineGestures, AClickInAMultiSelectionNarrowsItAndADragOf3PointsMovesIt) {
  ViewFixture v(timeline(4, 30));
  v.f.setLayout(2);  // clips at 10, 70, 130, 190 .. 250
  const IDSet three{clipID(0), clipID(1), clipID(2)};
  v.f.editor().setSelection(three);
  v.press(100, laneY);
  v.move(102, laneY);  // 2 points: no reorder
  v.release(102, laneY);
  EXPECT_EQ(v.f.editor().selection(), IDSet{clipID(1)});
  EXPECT_TRUE(v.f.steps().empty());

  v.f.editor().setSelection(three);
  v.press(100, laneY);
  v.move(103, laneY);
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  // Clip 3 spans 190 to 250, so 245 is past its middle at 220 and the slot is 4, after the last
  // clip. The three selected clips then land behind clip 3.
  v.move(245, laneY);
  EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::optional<std::int64_t>(4));
  v.release(245, laneY);
  EXPECT_EQ(v.f.steps(), std::vector<std::string>{"Move 3 Clips"});
  EXPECT_EQ(order(v.f.workspace().project()), (std::vector<int>{3, 0, 1, 2}));
  EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::nullopt);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(TimelineGestures, ATrimIsOneStepOfAtLeastOneFrameAndEscLeavesNone) {
  ViewFixture v(timeline(2, 48));
  // 48 frames at 6 points are 288 points, so the handle covers 290 to 298 and the presses at 295
  // fall on it.
  v.f.setLayout(6);  // clip 0 from 10 to 298; its handle is the last 8 points
  // A click on the handle selects the clip and trims nothing.
  v.press(295, laneY);
  v.release(295, laneY);
  EXPECT_EQ(v.f.editor().selection(), IDSet{clipID(0)});
  EXPECT_EQ(v.f.undo.index(), 0);

  v.press(295, laneY);
  EXPECT_EQ(v.canvas()->trimmingClipID(), std::nullopt);  // not before it moves
  v.move(290, laneY);
  EXPECT_EQ(v.canvas()->trimmingClipID(), std::optional<Uuid>(clipID(0)));
  // 400 points to the left is about 67 frames, more than the clip's 48, so the length stops at its
  // minimum of one frame.
  v.move(295 - 400, laneY);
  EXPECT_EQ(durations(v.f.workspace().project())[0], 1);
  v.release(0, laneY);
  EXPECT_EQ(v.f.steps(), std::vector<std::string>{"Trim Clip"});
  EXPECT_EQ(v.canvas()->trimmingClipID(), std::nullopt);

  // Brings the clip back to 48 frames, which puts its handle under 295 again for the next press.
  v.f.undo.undo();
  v.press(295, laneY);
  v.move(340, laneY);
  // 45 points are 7.5 frames, so the check asks only that the length has changed, not which whole
  // frame it reached. It proves that the trim was live before Esc takes it back.
  EXPECT_NE(durations(v.f.workspace().project())[0], 48);
  v.escape();
  EXPECT_EQ(durations(v.f.workspace().project())[0], 48);
  EXPECT_EQ(v.f.undo.index(), 0);
  v.release(340, laneY);  // the release after Esc does nothing
  EXPECT_EQ(v.f.undo.index(), 0);
}

TEST(TimelineGestures, EscDuringAReorderOrALostWindowMovesNothing) {
  // Each way of breaking off gets its own fixture, so nothing from the first pass can make the
  // second one succeed.
  for (bool byHiding : {false, true}) {
    ViewFixture v(timeline(4, 30));
    v.f.setLayout(2);
    v.press(100, laneY);
    v.move(200, laneY);
    // Without a reorder under way the checks below would pass for nothing, so the test stops here
    // if none began.
    ASSERT_TRUE(v.f.editor().dropIndicatorIndex().has_value());
    if (byHiding) {
      v.view->hide();
    } else {
      v.escape();
    }
    EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::nullopt) << byHiding;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << byHiding;
    EXPECT_TRUE(v.f.steps().empty()) << byHiding;
  }
}

// At 2 points a frame, x = 74 is frame 32, which snapping pulls back to the cut at 30. x = 128 is
// frame 59, and the end at 60 close by must not draw the playhead past the last frame.
TEST(TimelineGestures, RulerPressesScrubStopPlaybackAndSnap) {
  struct Case {
    bool snapping;
    double x;
    std::int64_t frame;
  };
  // Cut at frame 30 (x = 70); the timeline ends at frame 60 (x = 130).
  for (const Case& c : {Case{true, 74, 30}, Case{true, 128, 59}, Case{false, 74, 32}}) {
    ViewFixture v(timeline(2, 30));
    v.f.setLayout(2);
    v.f.preferences.setSnapping(c.snapping);
    // Playback is started first, so a rate of 0 afterwards shows that the press stopped it.
    v.f.workspace().playback().play(1);
    v.press(c.x, rulerY);
    v.release(c.x, rulerY);
    EXPECT_EQ(v.f.editor().playheadFrame(), c.frame) << c.x;
    EXPECT_EQ(v.f.workspace().playback().rate(), 0) << c.x;
  }
}

// The figures put the edge zone's start at 372 in a view 400 wide: 390 is 18 past it and scrolls
// 9, then 410 is 38 past it and adds 19, which makes 28 in all.
TEST(TimelineGestures, AReorderNearTheRightEdgeScrollsByHalfTheOvershoot) {
  // Ten clips of 30 frames take 600 points, wider than the view, so there is something to scroll
  // to.
  ViewFixture v(timeline(10, 30));
  v.f.setLayout(2);
  v.press(100, laneY);
  v.move(103, laneY);
  // Read after the drag has begun, so the differences below hold only what the moves near the edge
  // added.
  const double before = v.f.editor().layout().scrollX;
  v.move(390, laneY);
  EXPECT_DOUBLE_EQ(v.f.editor().layout().scrollX - before, 9);
  v.move(410, laneY);
  EXPECT_DOUBLE_EQ(v.f.editor().layout().scrollX - before, 28);
  v.escape();
}

// The pixel delta is left empty, as with a plain mouse wheel, so the canvas has only the angle to
// go by. Qt gives angles in eighths of a degree, and 120 is one notch of a common wheel.
void sendWheel(QWidget* widget, QPoint angle, Qt::KeyboardModifiers modifiers) {
  QWheelEvent event(QPointF(200, 60), widget->mapToGlobal(QPointF(200, 60)), QPoint(), angle,
                    Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

TEST(TimelineWheelAndPinch, ANotchScrollsAndWithAModifierZooms) {
  ViewFixture v(timeline(40, 30));
  v.f.setLayout(2, 50);
  sendWheel(v.canvas(), {0, 120}, {});
  // One notch up takes 12 points off the scroll offset of 50.
  EXPECT_DOUBLE_EQ(v.f.editor().layout().scrollX, 38);
  struct Case {
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
  };
  // The Alt case carries its notch on the horizontal axis and must zoom just as the vertical ones
  // do.
  for (const Case& c : {Case{{0, 120}, Qt::ControlModifier}, Case{{120, 0}, Qt::AltModifier},
                        Case{{0, 120}, Qt::MetaModifier}}) {
    // Set again for each case, since zooms would otherwise multiply.
    v.f.setLayout(2, 50);
    sendWheel(v.canvas(), c.angle, c.modifiers);
    // The factor is about 1.155, so 2 points a frame become about 2.31.
    EXPECT_NEAR(v.f.editor().layout().pixelsPerFrame / 2, std::exp(0.144), 1e-9);
  }
  // A pinch scales by 1 + value: 0.25 gives 1.25. Values of -1 and -3 would give 0 and -2, which
  // are no usable scale, so the zoom stays as it was.
  for (const auto& [value, factor] :
       {std::pair{0.25, 1.25}, std::pair{-1.0, 1.0}, std::pair{-3.0, 1.0}}) {
    v.f.setLayout(2, 50);
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              QPointF(200, 60), QPointF(200, 60), QPointF(200, 60), value,
                              QPointF(), 1);
    QCoreApplication::sendEvent(v.canvas(), &pinch);
    EXPECT_NEAR(v.f.editor().layout().pixelsPerFrame / 2, factor, 1e-9) << value;
  }
}

TEST(TimelineViewDrawing, ChangesInOneTurnRenderOnceAndPlayheadMovesNever) {
  ViewFixture v(timeline(4, 30));
  // Every thumbnail the drawings below show is in the store, and shown, first: one still
  // loading redraws the canvas once the store tells of it, which on a busy machine falls
  // among the counts.
  const auto settle = [&] {
    v.canvas()->grab();
    ASSERT_TRUE(testing::processEventsUntil([&] {
      return v.f.thumbnails.pendingCount() == 0 && !v.f.thumbnails.scheduledBumpDelay();
    }));
    testing::processPendingEvents();
    v.canvas()->grab();
  };
  // Both zooms used below are drawn in advance, so going from 1 back to 3 needs no thumbnail that
  // is still to be loaded.
  v.f.setLayout(3);
  settle();
  v.f.setLayout(1);
  settle();
  const int before = v.canvas()->renderCount();
  // Three separate changes before the event loop turns must add up to one render, and the second
  // grab must reuse it.
  v.f.setLayout(3);
  v.f.editor().setSelection({clipID(1)});
  v.f.editor().setDropIndicatorIndex(2);
  testing::processPendingEvents();
  v.canvas()->grab();
  v.canvas()->grab();
  EXPECT_EQ(v.canvas()->renderCount(), before + 1);
  // Frame 40 at 3 points a frame is x = 130, well inside the view, so following the playhead has
  // no reason to scroll; a scroll would change the layout and redraw the canvas.
  v.f.editor().setPlayheadFrame(40);
  testing::processPendingEvents();
  v.canvas()->grab();
  EXPECT_EQ(v.canvas()->renderCount(), before + 1);
}

TEST(TimelineViewDrawing, ThePlayheadIsCentredOnItsFrameAndHiddenFarOffOrOnAnEmptyTimeline) {
  struct Case {
    double inset;
    std::int64_t frame;
    bool shown;
  };
  // The inset alone moves frame 0 to each edge. The limits are 13 points outside the view, so -10
  // and 410 still show the playhead, while -14 and 414 hide it.
  ViewFixture v(timeline(40, 30));
  for (const Case& c : {Case{10, 20, true}, Case{-10, 0, true}, Case{-14, 0, false},
                        Case{410, 0, true}, Case{414, 0, false}}) {
    v.f.setLayout(2, 0, c.inset);
    v.f.editor().setPlayheadFrame(c.frame);
    testing::processPendingEvents();
    const double x = c.inset + 2.0 * static_cast<double>(c.frame);
    EXPECT_EQ(v.view->playhead()->isVisible(), c.shown) << c.inset;
    if (c.shown) {
      EXPECT_EQ(v.view->playhead()->geometry(),
                QRect(static_cast<int>(std::round(x - 6.5)), 0, 13, 170));
    }
  }
  // Without clips the playhead is hidden even though its frame has a valid position inside the
  // view.
  ViewFixture empty(Project{});
  empty.view->layoutPlayhead();
  EXPECT_FALSE(empty.view->playhead()->isVisible());
}

// The items as shown, each with its key, without their mnemonics.
QStringList titles(QMenu* menu) {
  QStringList out;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) out << withoutMnemonic(action->text());
  }
  return out;
}

TEST(TimelineContextMenu, ClipTransitionAndBackgroundMenus) {
  Project project = timeline(5, 30);
  std::vector<Clip> clips(project.clips.begin(), project.clips.end());
  // The transition leaves clip 0, so it sits on the cut at x = 70, where the third menu below is
  // opened.
  clips[0].transitionOut = Transition{};
  project.clips.assign(std::move(clips));
  ViewFixture v(project);
  v.f.setLayout(2);
  v.f.editor().setSelection({clipID(0), clipID(1), clipID(2), clipID(3)});

  // x = 100 is in clip 1, which belongs to the selection, so the menu speaks for all four clips.
  // The caller owns the menu it gets.
  std::unique_ptr<QMenu> menu(v.canvas()->makeContextMenu(QPoint(100, static_cast<int>(laneY))));
  EXPECT_EQ(titles(menu.get()).first(), QStringLiteral("Duplicate 4 Clips\tCtrl+Shift+D"));
  EXPECT_EQ(titles(menu.get())[1], QStringLiteral("Delete 4 Clips\tBackspace"));

  // x = 280 is in clip 4, outside the selection, so opening the menu selects that clip alone
  // first.
  menu.reset(v.canvas()->makeContextMenu(QPoint(280, static_cast<int>(laneY))));
  EXPECT_EQ(titles(menu.get()).first(), QStringLiteral("Duplicate Clip\tCtrl+Shift+D"));
  EXPECT_EQ(v.f.editor().selection(), IDSet{clipID(4)});
  EXPECT_EQ(titles(menu.get()).last(), QStringLiteral("Show in Folder"));
  EXPECT_TRUE(menu->actions().last()->isEnabled());

  menu.reset(v.canvas()->makeContextMenu(QPoint(70, 40)));
  EXPECT_EQ(titles(menu.get()), QStringList{QStringLiteral("Remove Transition")});
  EXPECT_EQ(v.f.editor().selectedTransitionClipID(), std::optional<Uuid>(clipID(0)));

  // The ruler counts as background here, and opening its menu clears the selection.
  menu.reset(v.canvas()->makeContextMenu(QPoint(100, static_cast<int>(rulerY))));
  EXPECT_EQ(titles(menu.get()), (QStringList{QStringLiteral("Select All Clips\tCtrl+A"),
                                             QStringLiteral("Zoom to Fit\t\\")}));
  EXPECT_TRUE(v.f.editor().selection().empty());
}

TEST(TimelineContextMenu, ShowInFolderIsDisabledWhenEveryPhotoIsOffline) {
  ViewFixture v(timeline(2, 30), /*online=*/false);
  v.f.setLayout(2);
  // The menu's last item is Show in Folder, as the test above establishes; x = 30 is in the first
  // clip.
  std::unique_ptr<QMenu> menu(v.canvas()->makeContextMenu(QPoint(30, static_cast<int>(laneY))));
  EXPECT_FALSE(menu->actions().last()->isEnabled());
}

// Stores the bytes just as given, so malformed payloads can be made too. The caller takes
// ownership.
QMimeData* assetPayload(const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(assetIDsMimeType), bytes);
  return data;
}

// The clip's middle is at 160: 140 lies before it and gives slot 2, 180 lies after it and gives
// slot 3.
TEST(TimelineDropTarget, BinPhotosDropAtTheSlotOfTheHalfUnderThePointer) {
  ViewFixture v(timeline(4, 30));
  v.f.setLayout(2);  // the third clip spans 130 .. 190
  const std::unique_ptr<QMimeData> one(assetPayload(encodeAssetIDs({testing::assetID(0)})));
  EXPECT_EQ(v.canvas()->updateDrag(*one, {140, laneY}), Qt::CopyAction);
  EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::optional<std::int64_t>(2));
  EXPECT_EQ(v.canvas()->updateDrag(*one, {180, laneY}), Qt::CopyAction);
  EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::optional<std::int64_t>(3));

  // Through Qt's own drag events.
  QDragEnterEvent enter(QPoint(140, static_cast<int>(laneY)), Qt::CopyAction, one.get(),
                        Qt::LeftButton, {});
  QCoreApplication::sendEvent(v.canvas(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  // Qt's drag events only point at the mime data, so the payload has to outlive them. The drop at
  // 140 uses slot 2, which is where the new clip is then looked for.
  QDropEvent drop(QPointF(140, laneY), Qt::CopyAction, one.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(v.canvas(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(v.f.steps(), std::vector<std::string>{"Add Clip"});
  EXPECT_EQ(v.f.workspace().project().clips[2].assetID, testing::assetID(0));
  EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::nullopt);
}

TEST(TimelineDropTarget, OnlyKnownPhotosAreAddedAndBadPayloadsAreRefused) {
  ViewFixture v(timeline(2, 30));
  v.f.setLayout(2);
  // A well-formed identifier that belongs to no asset in the project, unlike the garbage it is
  // tested beside.
  const QByteArray unknown = QByteArray::fromStdString(Uuid::random().text());
  const QByteArray known = encodeAssetIDs({testing::assetID(1)});
  // Garbage, bytes that are not UTF-8, unknown identifiers: nothing known, so refused.
  for (const QByteArray& bytes :
       {QByteArray(), QByteArray("not an id\n\xff\xfe"), unknown, QByteArray(1 << 16, 'x')}) {
    const std::unique_ptr<QMimeData> data(assetPayload(bytes));
    // Hovers first, as a real drag would, so the check after the drop shows that a refusal leaves
    // no indicator behind.
    v.canvas()->updateDrag(*data, {40, laneY});
    EXPECT_FALSE(v.canvas()->performDragOperation(*data, {40, laneY}));
    EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::nullopt);
  }
  EXPECT_TRUE(v.f.steps().empty());
  // Unknown lines among known ones are skipped, and the step counts the clips added.
  const std::unique_ptr<QMimeData> mixed(assetPayload(unknown + "\n" + known + "\ngarbage"));
  EXPECT_TRUE(v.canvas()->performDragOperation(*mixed, {40, laneY}));
  EXPECT_EQ(v.f.steps(), std::vector<std::string>{"Add Clip"});

  // Text alone is no drop, and the indicator stays as it was.
  v.f.editor().setDropIndicatorIndex(1);
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  EXPECT_EQ(v.canvas()->updateDrag(text, {40, laneY}), Qt::IgnoreAction);
  EXPECT_EQ(v.f.editor().dropIndicatorIndex(), std::optional<std::int64_t>(1));
}

TEST(TimelineDropTarget, FileDropsStartTheImportAtTheSlotAndReturnAtOnce) {
  ViewFixture v(timeline(2, 30));
  v.f.setLayout(2);
  std::vector<std::filesystem::path> started;
  // No slot is negative, so the 2 expected below can only have come from the callback.
  std::int64_t startedSlot = -1;
  // Stands in for the import, so the path need not exist. It writes to the test's locals by
  // reference, which works because the drop calls it before returning.
  v.canvas()->setImportFiles(
      [&](Workspace&, std::vector<std::filesystem::path> files, std::int64_t slot) {
        started = std::move(files);
        startedSlot = slot;
      });
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/photos/a.jpg"))});
  // x = 120 is past the middle of the second clip, 70 to 130, so the slot is 2, the end of the
  // timeline.
  EXPECT_TRUE(v.canvas()->performDragOperation(files, {120, laneY}));
  EXPECT_EQ(started, std::vector<std::filesystem::path>{"/photos/a.jpg"});
  EXPECT_EQ(startedSlot, 2);
  QMimeData remote;
  // A web address has no local file to import, so the drop is refused.
  remote.setUrls({QUrl(QStringLiteral("https://example.com/a.jpg"))});
  EXPECT_FALSE(v.canvas()->performDragOperation(remote, {120, laneY}));
}

}  // namespace timeline_view_test
}  // namespace quorvale::app
