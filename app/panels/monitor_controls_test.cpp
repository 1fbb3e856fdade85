/*
 * Drives the controls against a real workspace and checks both directions: what a click or menu
 * choice stores, and what the buttons, titles and ticks show afterwards. Menu items are fetched
 * through a helper that first announces the menu's opening, because their ticks and enabled state
 * are read only then. Most tests use the shared fixture; one builds its own workspace over a
 * preferences file so that a separate process can read the result.
 */
#include "app/panels/monitor_controls.hpp"

#include <gtest/gtest.h>

#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/panels/monitor_menu.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace monitor_controls_test {

using testing::WorkspaceFixture;

// The menu's items as they read when it opens.
QAction* item(QMenu* menu, const QString& title) {
  // Emitting the signal by hand runs the connected readers without a window appearing. Without it,
  // ticks would still show the state from an earlier opening.
  emit menu->aboutToShow();
  for (QAction* action : menu->actions())
    if (shownTitle(*action) == title) return action;
  // A title that isn't found fails the running test without stopping it, and the caller gets null.
  ADD_FAILURE() << "no item " << title.toStdString();
  return nullptr;
}

// Gives the entries in menu order with "-" for a separator. It doesn't announce an opening, so it
// suits checks of titles and order, not of ticks.
std::vector<QString> titles(QMenu* menu) {
  std::vector<QString> result;
  for (QAction* action : menu->actions())
    result.push_back(action->isSeparator() ? "-" : shownTitle(*action));
  return result;
}

TEST(MonitorControls, EveryQualityChoiceIsStoredAndRendersTheFrameAgain) {
  WorkspaceFixture f(testing::timeline(3));
  PlaybackEngine& engine = f.workspace->playback();
  MonitorControls controls(f.workspace.get(), 0, std::make_shared<MonitorActions>());
  // Rendering set off by the setup has to finish first, or it could be counted as the answer to
  // the choice below.
  ASSERT_TRUE(testing::processEventsUntil([&] { return engine.isIdle(); }));
  QMenu* quality = controls.qualityMenu()->items();

  for (int round = 0; round < 2; ++round) {  // the second time the choice is already current
    // Taken anew in each round, so the second round needs a further render and can't pass on the
    // first one's.
    const int before = f.renderCount();
    QAction* half = item(quality, "Half Resolution");
    EXPECT_EQ(half->isChecked(), round == 1);
    half->trigger();
    EXPECT_EQ(f.preferences.monitorQuality(), MonitorQuality::half);
    // Waits for the count to grow, not for an exact number, since rendering finishes while events
    // are processed.
    EXPECT_TRUE(testing::processEventsUntil([&] { return f.renderCount() > before; }));
  }
  EXPECT_EQ(controls.qualityMenu()->title(), "½");
  EXPECT_EQ(item(quality, "Half Resolution")->data().toString(), "half");
  // Fetching the items opens the menu again, which is what ticks the new choice and leaves the
  // automatic one unticked.
  EXPECT_TRUE(item(quality, "Half Resolution")->isChecked());
  EXPECT_FALSE(item(quality, "Auto (Match Monitor)")->isChecked());
}

// The file as other tools read it: the stored choice is the plain case name under its key.
TEST(MonitorControls, HalfResolutionIsStoredInThePreferencesFileAsJqReadsIt) {
  const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
  // The check depends on an outside program, so a machine without it skips the test instead of
  // failing.
  if (jq.isEmpty()) GTEST_SKIP() << "jq is not installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path file =
      folder.filePath(QStringLiteral("preferences.json")).toStdString();
  WorkspaceFixture f;  // the renderer and the thumbnail store
  // This object replaces the fixture's preferences and is tied to the temporary file. Locals are
  // destroyed in reverse order, so the controls go first, then the workspace, then the document
  // and preferences it was given.
  Preferences onDisk(file, std::chrono::milliseconds(0));
  QuorvaleDocument document(testing::timeline(3));
  WorkspaceOptions options;
  options.playback.timer = false;
  options.playback.render = [](std::int64_t, const RenderPlan&, PixelSize) {
    return QImage(4, 4, QImage::Format_RGBA8888);
  };
  options.playback.prefetch = [](std::int64_t, std::int64_t, const RenderPlan&, PixelSize,
                                 std::stop_token) {};
  options.playback.soundtrack.makeOutput = [] { return makeNullAudioOutput([] { return 0.0; }); };
  Workspace workspace(document, onDisk, f.thumbnails, f.renderer, options);
  MonitorControls controls(&workspace, 0, std::make_shared<MonitorActions>());
  item(controls.qualityMenu()->items(), "Half Resolution")->trigger();
  // The other process sees only what is on disk, so pending changes must be written before it
  // starts.
  onDisk.flush();

  QProcess reader;
  // The -r option prints the string without JSON quotes, so the output is half plus a line break,
  // which trimmed removes.
  reader.start(jq, {QStringLiteral("-r"), QStringLiteral(".monitorQuality"),
                    QString::fromStdString(file.string())});
  ASSERT_TRUE(reader.waitForFinished(10000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(reader.readAllStandardOutput().trimmed().toStdString(), "half");
}

TEST(MonitorControls, ZoomItemsKeepTheCurrentZoomAndSwitchToTheOther) {
  WorkspaceFixture f(testing::timeline(3));
  MonitorControls controls(f.workspace.get(), 1, std::make_shared<MonitorActions>());
  QSignalSpy zooms(&f.workspace->editor(), &EditorState::monitorZoomChanged);
  QMenu* zoom = controls.zoomMenu()->items();
  EXPECT_TRUE(item(zoom, "Fit in Window")->isChecked());
  // Choosing the current zoom must emit no change signal, which the spy confirms by staying at
  // zero.
  item(zoom, "Fit in Window")->trigger();
  EXPECT_EQ(zooms.count(), 0);
  EXPECT_EQ(f.workspace->editor().monitorZoom(), MonitorZoom::fit);
  item(zoom, "100% (Actual Pixels)")->trigger();
  EXPECT_EQ(f.workspace->editor().monitorZoom(), MonitorZoom::actual);
  // The title changed through the editor's signal and refresh, with no menu opening in between.
  // The description follows the title while the accessible name stays fixed.
  EXPECT_EQ(controls.zoomMenu()->title(), "100%");
  EXPECT_EQ(controls.zoomMenu()->accessibleDescription(), "100%");
  EXPECT_EQ(controls.zoomMenu()->accessibleName(), "Monitor zoom");
  EXPECT_EQ(controls.zoomMenu()->popupMode(), QToolButton::InstantPopup);
}

TEST(MonitorControls, ButtonsFollowTheirSettingsAndLevelsDropControls) {
  WorkspaceFixture f(testing::timeline(3));
  auto actions = std::make_shared<MonitorActions>();
  // Counts runs of the callback, showing that the click reaches the shared actions.
  int exports = 0;
  actions->exportFrame = [&] { ++exports; };
  MonitorControls full(f.workspace.get(), 0, actions);
  QTest::mouseClick(full.loopButton(), Qt::LeftButton);
  EXPECT_TRUE(f.preferences.loopPlayback());
  EXPECT_TRUE(full.loopButton()->isOn());
  EXPECT_EQ(full.loopButton()->toolTip(), "Loop Playback: On");
  QTest::mouseClick(full.guidesButton(), Qt::LeftButton);
  EXPECT_TRUE(f.preferences.showSafeAreaGuides());
  EXPECT_EQ(full.guidesButton()->toolTip(), "Safe Area Guides: On");
  QTest::mouseClick(full.exportButton(), Qt::LeftButton);
  EXPECT_EQ(exports, 1);
  EXPECT_EQ(full.exportButton()->toolTip(), "Export Frame… (Ctrl+Shift+E)");

  // The three widgets share one workspace and one set of actions, so they differ by level alone.
  MonitorControls narrower(f.workspace.get(), 1, actions);
  EXPECT_EQ(narrower.exportButton(), nullptr);
  EXPECT_NE(narrower.loopButton(), nullptr);

  MonitorControls more(f.workspace.get(), 2, actions);
  EXPECT_EQ(more.loopButton(), nullptr);
  EXPECT_EQ(more.zoomMenu(), nullptr);
  EXPECT_EQ(more.moreMenu()->title(), "More");
  EXPECT_EQ(more.moreMenu()->toolTip(), "Loop, guides, export frame, zoom and quality");
  EXPECT_EQ(
      titles(more.moreMenu()->items()),
      (std::vector<QString>{"Loop Playback", "Safe Area Guides", "Export Frame…", "-",
                            "Fit in Window", "100% (Actual Pixels)", "-", "Auto (Match Monitor)",
                            "Full Resolution", "Half Resolution", "Quarter Resolution"}));
  QAction* loop = item(more.moreMenu()->items(), "Loop Playback");
  // Ticked because the click on the first widget's loop button changed the shared preference,
  // which this menu reads on opening.
  EXPECT_TRUE(loop->isChecked());
  loop->trigger();  // switching a checked toggle turns it off
  EXPECT_FALSE(f.preferences.loopPlayback());
  EXPECT_TRUE(item(more.moreMenu()->items(), "Export Frame…")->isEnabled());
}

TEST(MonitorControls, ExportFrameIsOffOnAnEmptyTimeline) {
  // The default fixture has an empty timeline. The button gets its disabled state from the
  // constructor's refresh, the menu item from the reader run on opening, so both paths are
  // covered.
  WorkspaceFixture f;
  MonitorControls full(f.workspace.get(), 0, std::make_shared<MonitorActions>());
  EXPECT_FALSE(full.exportButton()->isEnabled());
  MonitorControls more(f.workspace.get(), 2, std::make_shared<MonitorActions>());
  EXPECT_FALSE(item(more.moreMenu()->items(), "Export Frame…")->isEnabled());
}

}  // namespace monitor_controls_test
}  // namespace quorvale::app
