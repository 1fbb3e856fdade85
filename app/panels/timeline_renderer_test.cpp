#include "app/panels/timeline_renderer.hpp"

#include <gtest/gtest.h>

#include <QPaintEngine>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"
#include "app/panels/timeline_test_support.hpp"

namespace quorvale::app {
namespace timeline_renderer_test {

using testing::near;
using testing::pixelAt;
using testing::timeline;
using testing::TimelineFixture;

// Small text: ruler 0..26, clip lane 34..102 (bodies 35..101), soundtrack lane 110..154.
constexpr QSize canvas{400, 170};

Project withDurations(const std::vector<std::int64_t>& frames) {
  Project project = timeline(static_cast<std::uint32_t>(frames.size()));
  std::vector<Clip> clips(project.clips.begin(), project.clips.end());
  for (std::size_t i = 0; i < clips.size(); ++i) clips[i].durationFrames = frames[i];
  project.clips.assign(std::move(clips));
  return project;
}

// Every ruler label the timeline draws is whole within its width, at every text size and
// scroll: one that would run past the right edge is left out, never cut mid-figure.
TEST(TimelineRenderer, RulerLabelsAreWholeOrLeftOut) {
  TimelineFixture f(timeline(40, 30));
  const struct {
    double pixelsPerFrame;
    double scrollX;
    double width;
  } views[] = {{2, 0, 400}, {2, 0, 431}, {0.7, 35, 517}, {5, 1213, 389}, {12, 40, 1003}};
  for (const double scale : testing::textScales) {
    const TimelineTextStyle style = TimelineTextStyles::make(scale, 96).ruler;
    for (const auto& view : views) {
      SCOPED_TRACE(::testing::Message() << view.width << " wide at " << view.pixelsPerFrame
                                        << " pt/frame, scale " << scale);
      f.setLayout(view.pixelsPerFrame, view.scrollX);
      const TimelineRenderer renderer(f.workspace(), QSizeF(view.width, 170));
      const auto labels = renderer.rulerLabels(style);
      ASSERT_FALSE(labels.empty());
      for (const auto& label : labels) {
        EXPECT_LE(label.origin.x() + style.width(label.text), view.width)
            << label.text.toStdString();
        EXPECT_GE(label.origin.x(), 0) << label.text.toStdString();
      }
    }
  }
}

class TimelineRendererAtScale : public ::testing::TestWithParam<double> {};

TEST_P(TimelineRendererAtScale, LanesRulerGapsAndDarkeningPastTheEnd) {
  const double dpr = GetParam();
  TimelineFixture f(timeline(3, 30));
  f.setLayout(2);  // the timeline ends at x = 10 + 180
  const QImage image = f.render(canvas, dpr);
  EXPECT_TRUE(near(pixelAt(image, 300, 1), QColor(37, 37, 42)));
  EXPECT_TRUE(near(pixelAt(image, 5, 60), QColor(24, 24, 27)));
  EXPECT_TRUE(near(pixelAt(image, 5, 150), QColor(24, 24, 27)));
  EXPECT_TRUE(near(pixelAt(image, 5, 105), QColor(28, 28, 32)));
  // Right of the end: lane and gap darkened, the ruler not.
  EXPECT_TRUE(near(pixelAt(image, 300, 60), QColor(22, 22, 24)));
  EXPECT_TRUE(near(pixelAt(image, 300, 105), QColor(24, 24, 26)));
  EXPECT_TRUE(near(pixelAt(image, 300, 1), QColor(37, 37, 42)));

  f.setLayout(6);  // ends beyond the view: nothing darkened
  const QImage long_ = f.render(canvas, dpr);
  EXPECT_TRUE(near(pixelAt(long_, 395, 105), QColor(28, 28, 32)));
}

TEST_P(TimelineRendererAtScale, OneOutlinePerRunOfSelectedClips) {
  const double dpr = GetParam();
  // Clip 0 is detailed (60 pt), clips 1 and 2 batched (10 pt), clip 3 detailed.
  TimelineFixture f(withDurations({30, 5, 5, 30}));
  f.setLayout(2);
  const QColor accent = Theme::accent;
  const double midY = 90;

  f.editor().setSelection({testing::clipID(0), testing::clipID(1), testing::clipID(2)});
  const QImage one = f.render(canvas, dpr);
  EXPECT_TRUE(near(pixelAt(one, 10, midY), accent));
  EXPECT_TRUE(near(pixelAt(one, 89, midY), accent));
  EXPECT_FALSE(near(pixelAt(one, 69, midY), accent, 40));
  EXPECT_FALSE(near(pixelAt(one, 80, midY), accent, 40));

  f.editor().setSelection({testing::clipID(0), testing::clipID(2)});
  const QImage two = f.render(canvas, dpr);
  EXPECT_TRUE(near(pixelAt(two, 69, midY), accent));
  EXPECT_TRUE(near(pixelAt(two, 80, midY), accent));
  EXPECT_FALSE(near(pixelAt(two, 75, midY), accent, 40));
}

TEST_P(TimelineRendererAtScale, ClipsOf36PointsAreDetailedAndNarrowerOnesBatched) {
  const double dpr = GetParam();
  // A detailed clip shows the placeholder of its thumbnail; a batched one is plain clip blue.
  const QColor placeholder(47, 70, 108);
  for (const auto& [width, detailed] : {std::pair{36.0, true}, std::pair{35.9, false}}) {
    TimelineFixture f(timeline(2, 30));
    f.setLayout(width / 30);
    const QImage image = f.render(canvas, dpr);
    EXPECT_EQ(near(pixelAt(image, 15, 60), placeholder), detailed) << width;
    EXPECT_EQ(near(pixelAt(image, 15, 60), Theme::clip), !detailed) << width;
  }
}

TEST_P(TimelineRendererAtScale, OfflineBoxFollowsThePhotosAspectOr16By9WithoutAnAsset) {
  const double dpr = GetParam();
  const QColor offline(130, 101, 135);
  // Body from x = 10.5; the box starts 3 further and is th = 60 high.
  for (const auto& [hasAsset, boxWidth] : {std::pair{true, 80.0}, std::pair{false, 107.0}}) {
    Project project = timeline(1, 300);
    std::vector<MediaAsset> assets(project.assets.begin(), project.assets.end());
    assets[0].pixelWidth = 400;
    assets[0].pixelHeight = 300;
    project.assets.assign(hasAsset ? assets : std::vector<MediaAsset>{});
    TimelineFixture f(project, /*online=*/false);
    f.setLayout(1);
    const QImage image = f.render(canvas, dpr);
    const double left = 13.5;
    EXPECT_TRUE(near(pixelAt(image, left + boxWidth - 2, 92), offline)) << hasAsset;
    EXPECT_TRUE(near(pixelAt(image, left + boxWidth + 3, 92), Theme::clip)) << hasAsset;
  }
}

TEST_P(TimelineRendererAtScale, AClipThatShowsItsNameAtMediumKeepsItAtLarge) {
  const double dpr = GetParam();
  // A clip 76 pt wide (body from x = 10.5): too narrow for a label beside its thumbnail, wide
  // enough for the name band at the medium size.
  struct Case {
    TextSize size;
    double bandY;  // just inside the band's top, which is the body's bottom less the band
  };
  for (const Case& c : {Case{TextSize::medium, 95}, Case{TextSize::large, 108}}) {
    TimelineFixture f(timeline(2, 30));
    f.preferences.setTextSize(c.size);
    f.setLayout(76.0 / 30);
    const QImage image = f.render(QSize(400, 200), dpr);
    // Left of the thumbnail, under the band: the clip's blue darkened by the band.
    EXPECT_TRUE(
        near(pixelAt(image, 12, c.bandY), testing::blend(QColor(11, 15, 24), 0.66, Theme::clip), 4))
        << static_cast<int>(c.size);
  }
}

TEST(TimelineRendererOffline, TheLabelIsCentredInTheVisiblePartOfTheBoxAndNeverWiderThanIt) {
  // A 16:9 box of 137 pt in a body of 90: the box's end is hidden.
  const QRectF box(13.5, 45, 137, 77);
  const QRectF body(10.5, 42, 90, 83);
  const QRectF fits = TimelineRenderer::offlineLabelBox(box, body, 52, 16);
  EXPECT_DOUBLE_EQ(fits.left() + 26, (box.left() + body.right()) / 2);
  EXPECT_GE(fits.width(), 52);
  EXPECT_LE(fits.right(), body.right());
  EXPECT_DOUBLE_EQ(fits.center().y(), box.center().y() + 1);
  // Too narrow for the whole word: the box starts at the thumbnail and ends at the body.
  const QRectF narrow = TimelineRenderer::offlineLabelBox(box, QRectF(10.5, 42, 40, 83), 52, 16);
  EXPECT_DOUBLE_EQ(narrow.left(), box.left());
  EXPECT_DOUBLE_EQ(narrow.right(), 50.5);
  // A box wholly inside its body is centred in the box.
  const QRectF whole = TimelineRenderer::offlineLabelBox(QRectF(13.5, 45, 60, 77), body, 52, 16);
  EXPECT_DOUBLE_EQ(whole.left(), 13.5 + 4);
}

TEST_P(TimelineRendererAtScale, ALoopedSoundtrackShowsOneBlockPerRepeat) {
  const double dpr = GetParam();
  Project project = timeline(1, 300);  // 10 s at 30 fps
  Soundtrack soundtrack;
  soundtrack.path = "/music/song.m4a";
  soundtrack.durationSeconds = 4;
  soundtrack.loop = true;
  project.soundtrack = soundtrack;
  TimelineFixture f(project);
  f.setLayout(1);
  const QImage image = f.render(QSize(400, 170), dpr);
  int blocks = 0;
  bool inside = false;
  for (int x = 0; x < image.width(); ++x) {
    const bool block = near(image.pixelColor(x, static_cast<int>(150 * dpr)), Theme::successDark);
    if (block && !inside) ++blocks;
    inside = block;
  }
  EXPECT_EQ(blocks, 3);
}

TEST_P(TimelineRendererAtScale, AThumbnailAppearsOnceTheStoreHasIt) {
  const double dpr = GetParam();
  Project project = timeline(1, 300);
  std::vector<MediaAsset> assets(project.assets.begin(), project.assets.end());
  assets[0].pixelWidth = 400;
  assets[0].pixelHeight = 300;
  project.assets.assign(assets);
  TimelineFixture f(project);
  f.setLayout(1);
  EXPECT_FALSE(near(pixelAt(f.render(canvas, dpr), 50, 60), testing::thumbnailColour));
  ASSERT_TRUE(testing::processEventsUntil([&] { return f.thumbnails.generation() > 0; }));
  EXPECT_TRUE(near(pixelAt(f.render(canvas, dpr), 50, 60), testing::thumbnailColour));
}

INSTANTIATE_TEST_SUITE_P(Scales, TimelineRendererAtScale, ::testing::Values(1.0, 2.0));

TEST(TimelineRendererTooltip, TextShowsSecondsFramesAndSignedChange) {
  EXPECT_EQ(TimelineRenderer::trimTooltipText(72, 60, 30), QStringLiteral("2.4s  ·  72 fr  (+12)"));
  EXPECT_EQ(TimelineRenderer::trimTooltipText(60, 60, 30), QStringLiteral("2s  ·  60 fr  (±0)"));
  EXPECT_EQ(TimelineRenderer::trimTooltipText(50, 60, 30),
            QStringLiteral("1.7s  ·  50 fr  (\u221210)"));
}

TEST(TimelineRendererTooltip, FlipsToTheLeftOfTheClipsEndNearTheEdge) {
  TimelineFixture f(timeline(1, 60));
  const QColor box(14, 14, 16);
  // Far from the edge the box lies right of the clip's end (x = 130).
  f.setLayout(2);
  const QImage right = f.render(QSize(400, 170), 1, TimelineRenderer::TrimTooltip{0, 50});
  EXPECT_TRUE(near(pixelAt(right, 141, 90), box, 12));
  // With the end near the right edge it moves left of it.
  f.setLayout(6.4);  // the end at x = 394
  const QImage left = f.render(QSize(400, 170), 1, TimelineRenderer::TrimTooltip{0, 50});
  EXPECT_TRUE(near(pixelAt(left, 383, 90), box, 12));
  EXPECT_TRUE(near(pixelAt(left, 398, 90), QColor(22, 22, 24), 1));
  // A clip index that is gone draws nothing.
  const QImage none = f.render(QSize(400, 170), 1, TimelineRenderer::TrimTooltip{5, 50});
  EXPECT_FALSE(near(pixelAt(none, 383, 90), box, 12));
}

// Counts what reaches the device: fills of rectangle lists and paths.
class CountingEngine : public QPaintEngine {
 public:
  CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawRects(const QRectF*, int count) override {
    ++rectCalls;
    rects += count;
  }
  void drawRects(const QRect*, int count) override {
    ++rectCalls;
    rects += count;
  }
  void drawPath(const QPainterPath&) override { ++pathCalls; }
  Type type() const override { return QPaintEngine::User; }

  int rectCalls = 0;
  int rects = 0;
  int pathCalls = 0;
};

class CountingDevice : public QPaintDevice {
 public:
  explicit CountingDevice(QSize size, double dpr) : size_(size), dpr_(dpr) {}
  QPaintEngine* paintEngine() const override { return &engine; }
  mutable CountingEngine engine;

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return static_cast<int>(dpr_);
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(dpr_ * devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(metric);
    }
  }

 private:
  QSize size_;
  double dpr_;
};

TEST(TimelineRendererBatches, FillsGrowWithPixelColumnsNotWithClips) {
  enum class Selected { none, all, everyOther };
  const double width = 400;
  for (double dpr : {1.0, 2.0}) {
    for (double ppf : {0.25, 1.5}) {
      for (Selected selected : {Selected::none, Selected::all, Selected::everyOther}) {
        std::optional<std::pair<int, int>> callsForFewClips;
        for (std::uint32_t count : {100u, 10000u}) {
          TimelineFixture f(timeline(count, 1));
          f.setLayout(ppf);
          IDSet selection;
          for (std::uint32_t i = 0; i < count; ++i) {
            if (selected == Selected::all || (selected == Selected::everyOther && i % 2 == 0)) {
              selection.insert(testing::clipID(i));
            }
          }
          f.editor().setSelection(selection);
          CountingDevice device(QSize(static_cast<int>(width), 170), dpr);
          {
            QPainter painter(&device);
            TimelineRenderer(f.workspace(), QSizeF(width, 170)).drawClips(painter);
          }
          const CountingEngine& e = device.engine;
          SCOPED_TRACE(::testing::Message() << "dpr " << dpr << " ppf " << ppf << " selection "
                                            << static_cast<int>(selected) << " clips " << count);
          EXPECT_LE(e.rects, static_cast<int>(2 * width * dpr));
          const std::pair calls{e.rectCalls, e.pathCalls};
          if (callsForFewClips) {
            EXPECT_EQ(calls, *callsForFewClips);
          } else {
            callsForFewClips = calls;
          }
        }
      }
    }
  }
}

}  // namespace timeline_renderer_test
}  // namespace quorvale::app
