/*
 * Drives the panel through a workspace fixture and checks what it shows: the empty state and its
 * buttons, the speed badge, the file name in the header, panel activation and the match banner.
 * Most tests change the workspace or click a widget and read the panel at once, because the
 * refreshes run directly from the signals. The banner test has to process events, since sliding
 * and deferred deletion take time.
 */
#include "app/panels/program_monitor_panel.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "app/kit/empty_state_view.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/panels/match_banner.hpp"
#include "app/panels/monitor_canvas_view.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace program_monitor_panel_test {

using testing::WorkspaceFixture;

// Starts from a full timeline and removes its clips, which leaves a project that has photos but
// nothing on the timeline.
Project photosOnly(std::uint32_t count) {
  Project project = testing::timeline(count);
  project.clips.assign({});
  return project;
}

std::vector<QString> buttonTitles(const EmptyStateView* state) {
  std::vector<QString> titles;
  for (const BarButton* button : state->findChildren<BarButton*>())
    titles.push_back(button->text());
  return titles;
}

TEST(ProgramMonitorPanel, EmptyStateOffersToAddEveryPhotoInProjectOrderAsOneStep) {
  WorkspaceFixture one(photosOnly(1));
  ProgramMonitorPanel single(one.workspace.get());
  ASSERT_NE(single.emptyState(), nullptr);
  EXPECT_EQ(single.emptyState()->titleLabel()->text(), "Nothing on the timeline");
  EXPECT_EQ(buttonTitles(single.emptyState()),
            std::vector<QString>{"Add the Photo to the Timeline"});

  WorkspaceFixture f(photosOnly(25));
  ProgramMonitorPanel panel(f.workspace.get());
  EXPECT_EQ(buttonTitles(panel.emptyState()), std::vector<QString>{"Add All 25 to the Timeline"});
  QTest::mouseClick(panel.emptyState()->findChild<BarButton*>(), Qt::LeftButton);
  ASSERT_EQ(f.document.project().clips.size(), 25u);
  // Compares by position, so adding all the photos in another order would fail here even though
  // the count is right.
  for (std::uint32_t n = 0; n < 25; ++n)
    EXPECT_EQ(f.document.project().clips[n].assetID, testing::assetID(n));
  // A single entry shows that the 25 clips went in as one step rather than 25.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Add 25 Clips"});
  EXPECT_EQ(panel.emptyState(), nullptr);  // clips on the timeline: only the picture shows
}

TEST(ProgramMonitorPanel, AnEmptyProjectOffersImportAndTheSampleProject) {
  WorkspaceFixture f;
  ProgramMonitorPanel panel(f.workspace.get());
  int imports = 0, samples = 0;
  // Assigned after the panel has built its buttons, so the test also covers that the handlers are
  // looked up at the click.
  panel.actions().importImages = [&] { ++imports; };
  panel.actions().openSampleProject = [&] { ++samples; };
  EXPECT_EQ(panel.emptyState()->titleLabel()->text(), "Nothing to play yet");
  EXPECT_EQ(buttonTitles(panel.emptyState()),
            (std::vector<QString>{"Import Images…", "Open Sample Project"}));
  for (BarButton* button : panel.emptyState()->findChildren<BarButton*>())
    QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(imports, 1);
  EXPECT_EQ(samples, 1);
  EXPECT_FALSE(panel.playheadFileName().has_value());
}

TEST(ProgramMonitorPanel, TheBadgeShowsEveryRateButStoppedAndNormal) {
  WorkspaceFixture f(testing::timeline(3, 30));
  ProgramMonitorPanel panel(f.workspace.get());
  PlaybackEngine& engine = f.workspace->playback();
  struct Case {
    double rate;
    const char* badge;
  };
  // Normal speed comes last, after rates that show the badge, so the case proves that a visible
  // badge is hidden again and not merely that it starts hidden.
  for (const Case& c : {Case{-1, "−1×"}, Case{2, "2×"}, Case{1.5, "1.5×"}, Case{1, nullptr}}) {
    engine.play(c.rate);
    EXPECT_EQ(!panel.speedBadge()->isHidden(), c.badge != nullptr) << c.rate;
    if (c.badge) {
      EXPECT_EQ(panel.speedBadge()->text(), QString::fromUtf8(c.badge));
    }
  }
  engine.stop();
  EXPECT_TRUE(panel.speedBadge()->isHidden());
}

TEST(ProgramMonitorPanel, TheHeaderNamesThePhotoUnderThePlayhead) {
  WorkspaceFixture f(testing::timeline(3, 10));
  ProgramMonitorPanel panel(f.workspace.get());
  EXPECT_EQ(panel.title(), "Program");
  EXPECT_EQ(panel.playheadFileName(), "photo 0.jpg");
  // With clips of ten frames, frame 25 lies in the third one, which spans 20 to 29 and holds photo
  // 2.
  f.workspace->seek(25);
  EXPECT_EQ(panel.playheadFileName(), "photo 2.jpg");
}

TEST(ProgramMonitorPanel, AClickAnywhereInTheAreaActivatesTheMonitorOnceAndStillLands) {
  WorkspaceFixture f(photosOnly(2));
  ProgramMonitorPanel panel(f.workspace.get());
  panel.resize(800, 600);
  panel.show();
  BarButton* add = panel.emptyState()->findChild<BarButton*>();
  QTest::mouseClick(add, Qt::LeftButton);  // the button still gets its click
  EXPECT_EQ(f.document.project().clips.size(), 2u);
  // The press makes the monitor active first; the click that follows adds the clips, and that
  // moves the focus to the timeline.
  EXPECT_EQ(f.workspace->editor().activePanel(), WorkspacePanel::timeline);  // adding focuses it
  // Starts counting only now, with the timeline active, so the changes caused by the button are
  // left out. Of the two canvas clicks below, the first switches panels and the second finds the
  // monitor already active.
  QSignalSpy writes(&f.workspace->editor(), &EditorState::activePanelChanged);
  for (int i = 0; i < 2; ++i) QTest::mouseClick(panel.canvas(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(f.workspace->editor().activePanel(), WorkspacePanel::monitor);
  EXPECT_EQ(writes.count(), 1);
}

TEST(ProgramMonitorPanel, TheBannerComesWithTheOfferAndGoesWithIt) {
  // Pins the text scale, so the banner width checked below does not depend on the setting of the
  // machine.
  testing::ScopedTextScale small(1.0);
  WorkspaceFixture f(testing::timeline(2));
  ProgramMonitorPanel panel(f.workspace.get());
  panel.resize(900, 600);
  panel.show();
  EXPECT_EQ(panel.banner(), nullptr);
  f.workspace->editor().setMatchSuggestion(
      AspectMatchSuggestion::suggest({4000, 3000}, {1920, 1080}, 0.03));
  ASSERT_NE(panel.banner(), nullptr);
  MatchBanner* banner = panel.banner();
  // The banner comes to rest at the top edge of the area, so reaching y = 0 marks the end of its
  // entrance.
  EXPECT_TRUE(testing::processEventsUntil([&] { return banner->pos().y() == 0; }));
  EXPECT_EQ(banner->width(), 620 + 24);
  EXPECT_EQ(banner->x(), (panel.monitorArea()->width() - banner->width()) / 2);

  // The guarded pointer turns null only on destruction, so the wait below covers both the slide
  // out and the deferred deletion after it.
  QPointer<MatchBanner> leaving(banner);
  f.workspace->editor().setMatchSuggestion(std::nullopt);
  EXPECT_TRUE(testing::processEventsUntil([&] { return leaving.isNull(); }));
  EXPECT_EQ(panel.banner(), nullptr);
}

}  // namespace program_monitor_panel_test
}  // namespace quorvale::app
