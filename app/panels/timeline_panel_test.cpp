/*
 * Checks the pane's toolbar and track headers against a real workspace from the fixture. Most
 * tests act on a control and then read the layout, the stored preferences or the recorded steps,
 * so they cover the path through the workspace and back to the widget. The scrolling test shows
 * the panel, because it measures positions that exist only after layout.
 */
#include "app/panels/timeline_panel.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <cmath>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "app/panels/timeline_test_support.hpp"
#include "app/panels/timeline_track_headers.hpp"
#include "app/panels/timeline_view.hpp"

namespace quorvale::app {
namespace timeline_panel_test {

using testing::timeline;
using testing::TimelineFixture;

// The same 75 frames at 25 per second are given once as a timecode and once as a plain number; the
// empty case checks the plural for zero.
TEST(TimelinePanelToolbar, ClipCountAndLength) {
  struct Case {
    std::int64_t count;
    std::int64_t frames;
    bool frameNumbers;
    QString text;
  };
  const FrameRate rate(25, 1);
  for (const Case& c : {Case{1, 75, false, QStringLiteral("1 clip · 00:00:03:00")},
                        Case{1, 75, true, QStringLiteral("1 clip · 75")},
                        Case{0, 0, false, QStringLiteral("0 clips · 00:00:00:00")}}) {
    EXPECT_EQ(TimelinePanel::clipCountText(c.count, c.frames, c.frameNumbers, rate), c.text);
  }
}

TEST(TimelinePanelToolbar, SliderLeftEndZoomInOutAndSnapping) {
  // The fitted scale at the unreported width of 1000 points is 966 / frames.
  for (const auto& [frames, lowEnd] : {std::pair{3220, 0.3}, std::pair{120, 1.0}}) {
    TimelineFixture f(timeline(1, frames));
    TimelinePanel panel(&f.workspace());
    // Moves away from the left end first, since a slider already at 0 emits nothing when set to 0.
    panel.zoomSlider()->setValue(TimelinePanel::sliderSteps / 2);
    panel.zoomSlider()->setValue(0);
    EXPECT_NEAR(f.editor().layout().pixelsPerFrame, lowEnd, 1e-9) << frames;
  }

  TimelineFixture f(timeline(3, 30));
  TimelinePanel panel(&f.workspace());
  f.setLayout(2);
  panel.zoomInButton()->click();
  // One step in multiplies the scale by 1.6, and the step out below divides it by the same factor.
  EXPECT_NEAR(f.editor().layout().pixelsPerFrame, 3.2, 1e-9);
  panel.zoomOutButton()->click();
  EXPECT_NEAR(f.editor().layout().pixelsPerFrame, 2, 1e-9);

  EXPECT_TRUE(panel.snapButton()->isOn());
  EXPECT_EQ(panel.snapButton()->toolTip(), QStringLiteral("Snap Playhead to Cuts: On"));
  panel.snapButton()->click();
  EXPECT_EQ(panel.snapButton()->toolTip(), QStringLiteral("Snap Playhead to Cuts: Off"));
  // Read straight after the click, so the preference has to be on disk by the time click()
  // returns.
  QFile file(f.folder.path() + QStringLiteral("/preferences.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
  ASSERT_TRUE(stored.contains(QStringLiteral("snapping")));
  // The default of true makes a value that is not a boolean fail here as well.
  EXPECT_FALSE(stored.value(QStringLiteral("snapping")).toBool(true));
}

TEST(TimelinePanelTrackHeaders, RowsFollowTheTextSize) {
  TimelineFixture f(timeline(1, 30));
  f.preferences.setTextSize(TextSize::large);
  TimelineTrackHeaders headers(&f.workspace());
  EXPECT_EQ(headers.width(), 80);
  // The width and height are 64 and 68 times 1.25, but the top is below 34 times 1.25, which is
  // 42.5: the rows do not all grow by one factor.
  EXPECT_EQ(headers.videoHeaderRect(), QRectF(0, 41, 80, 85));
}

// At the pane's lowest, the soundtrack lane and its header are reached by scrolling the lanes
// up; the headers stay lined up with the lanes.
TEST(TimelinePanelTrackHeaders, AtTheLowestPaneTheLanesScrollToTheSoundtrack) {
  testing::installTheme();
  for (const TextSize size : {TextSize::small, TextSize::medium, TextSize::large}) {
    SCOPED_TRACE(scale(size));
    const testing::ScopedTextScale scoped(scale(size));
    TimelineFixture f(timeline(2, 30));
    f.preferences.setTextSize(size);
    TimelinePanel panel(&f.workspace());
    panel.resize(900, static_cast<int>(std::lround(170 * scale(size))));
    panel.show();
    // Lets the pending show and layout events run before anything is measured.
    QApplication::processEvents();
    TimelineTrackHeaders* headers = panel.trackHeaders();
    const TimelineMetrics m = TimelineMetrics::forSize(size);
    // Maps the position afresh on each call, so the same check works before and after scrolling.
    const auto laneBottom = [&] {
      return panel.timelineView()
          ->mapTo(&panel, QPoint(0, static_cast<int>(m.soundtrackLaneTop + m.soundtrackLaneHeight)))
          .y();
    };
    // If everything fitted already, the checks after scrolling would prove nothing.
    ASSERT_GT(laneBottom(), panel.height()) << "the pane holds every lane already";

    // The bar beside the lanes takes them to their end.
    QScrollBar* bar = nullptr;
    // A scroll area also has bars that are hidden, so only a visible vertical one counts.
    for (QScrollBar* shown : panel.findChildren<QScrollBar*>())
      if (shown->orientation() == Qt::Vertical && shown->isVisible()) bar = shown;
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QApplication::processEvents();
    EXPECT_LE(laneBottom(), panel.height());
    const QRect audio = headers->audioHeaderRect().toAlignedRect();
    EXPECT_LE(headers->mapTo(&panel, audio.bottomLeft()).y(), panel.height());
    // Compared in panel coordinates after scrolling, which shows that both columns moved by the
    // same amount.
    EXPECT_EQ(
        headers->mapTo(&panel, audio.topLeft()).y(),
        panel.timelineView()->mapTo(&panel, QPoint(0, static_cast<int>(m.soundtrackLaneTop))).y());
  }
}

TEST(TimelinePanelTrackHeaders, TheMuteButtonFollowsTheSoundtrack) {
  Project project = timeline(1, 30);
  TimelineFixture none(project);
  TimelineTrackHeaders without(&none.workspace());
  // The headers are never shown here, so isVisible() would be false with or without a soundtrack;
  // isHidden() tells the two apart.
  EXPECT_TRUE(without.muteButton()->isHidden());

  Soundtrack soundtrack;
  soundtrack.path = "/music/song.m4a";
  soundtrack.durationSeconds = 4;
  project.soundtrack = soundtrack;
  TimelineFixture f(project);
  TimelineTrackHeaders headers(&f.workspace());
  EXPECT_FALSE(headers.muteButton()->isHidden());
  EXPECT_EQ(headers.muteButton()->toolTip(), QStringLiteral("Mute Soundtrack"));
  headers.muteButton()->click();
  // One click must record exactly one step.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Mute Soundtrack"});
  EXPECT_EQ(headers.muteButton()->toolTip(), QStringLiteral("Unmute Soundtrack"));
}

}  // namespace timeline_panel_test
}  // namespace quorvale::app
