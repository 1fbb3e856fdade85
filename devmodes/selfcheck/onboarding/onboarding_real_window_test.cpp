// The onboarding stages on a real document window, the way the main run calls them, with
// their lines read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryFile>
#include <fstream>
#include <sstream>

#include "app/keys/key_router.hpp"
#include "app/settings/test_environment.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/onboarding/help_shortcuts.hpp"
#include "devmodes/selfcheck/onboarding/sequence_resets.hpp"
#include "devmodes/selfcheck/onboarding/tour_checks.hpp"
#include "devmodes/selfcheck/onboarding/welcome_flow_checks.hpp"

namespace quorvale::devmodes {
namespace {

// A sleep wrapped as a task with a value for the event loop runner. The 0 means nothing, and
// settle drops it.
selfcheck::Task<int> settleFor(const selfcheck::Waits& waits, selfcheck::Milliseconds time) {
  co_await selfcheck::sleep(waits, time);
  co_return 0;
}

// Holds what a stage needs to run outside the main run: checks that print to a temporary file,
// waits, a controller and one window. A test calls openWindow first, adjusts preferences, then
// calls run once and compares the printed text or the counts.
class OnboardingWindowTest : public ::testing::Test {
 protected:
  // The members are initialised before this body, so the result of opening the output file is
  // already known here. The shared preferences are replaced before a test opens its window, which
  // keeps one test's settings out of the next.
  OnboardingWindowTest() {
    selfcheck::testing::application();
    app::Preferences::replaceShared(std::make_unique<app::Preferences>(std::filesystem::path()));
    EXPECT_TRUE(opened);
    environment = std::move(*app::TestEnvironment::make(app::TestEnvironment::Mode::snapshots));
  }
  ~OnboardingWindowTest() override {
    if (window) {
      // Marked clean before closing, so that edits a stage left behind don't count as unsaved
      // changes.
      window->undoStack().setClean();
      window->close();
    }
    // Gives the event loop time to finish the closing while the shared preferences and the
    // temporary folder still exist.
    settle();
    app::Preferences::replaceShared(nullptr);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(environment->temporaryDirectory(), error);
  }

  // A window without the welcome flow, as after a first launch (onboarding completed).
  void openWindow() {
    // Must come before the window is made: with onboarding still open, the new window could bring
    // up the welcome flow.
    app::Preferences::shared().setHasCompletedOnboarding(true);
    window = controller.newDocument();
    window->resize(1440, 900);
    window->show();
    // A plain pointer, set only here. run dereferences it, so a test that skips openWindow would
    // crash there.
    workspace = app::WorkspaceRegistry::shared().workspaceAs<app::Workspace>(window);
    settle();
  }
  void settle() {
    (void)selfcheck::testing::runOnEventLoop(settleFor(waits, selfcheck::Milliseconds{60}));
  }

  // Runs the stage on the window and answers what it printed.
  std::string run(StageTask (*stage)(RunState&)) {
    // Filled by position, so the order has to follow RunState's own; the last three values start
    // out empty.
    RunState state{checks,
                   waits,
                   controller,
                   *environment,
                   environment->temporaryDirectory(),
                   workspace,
                   window.data(),
                   workspace->undoStack(),
                   {},
                   {},
                   {}};
    // Alternative 0 holds the stage's own result; another index means that the stage gave none.
    // The test on the index guards std::get<0>, which throws when a different alternative is held.
    const auto outcome = selfcheck::testing::runOnEventLoop(stage(state));
    EXPECT_EQ(outcome.index(), 0u);
    if (outcome.index() == 0) {
      EXPECT_TRUE(std::get<0>(outcome).has_value());
    }
    // Reads the file from its start by name, through a handle separate from the one the checks
    // write to. A second run in the same test would therefore return the first stage's lines as
    // well.
    std::ifstream file(output.fileName().toStdString());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  QTemporaryFile output;
  // The declaration order matters from here on: the file must be open before checks asks for its
  // handle, because an unopened QTemporaryFile has none. In the same way, context and interruption
  // must precede waits.
  bool opened = output.open();
  selfcheck::SmokeChecks checks{output.handle()};
  QObject context;
  std::stop_source interruption;
  selfcheck::Waits waits{context, interruption.get_token()};
  std::unique_ptr<app::TestEnvironment> environment;
  app::DocumentController controller{app::RecentProjects(std::filesystem::path())};
  // Becomes null by itself when the window is destroyed, which is what the destructor's test
  // relies on.
  QPointer<app::MainWindow> window;
  app::Workspace* workspace = nullptr;
};

TEST_F(OnboardingWindowTest, HelpAndShortcutsAgreeWithTheRealMenuBarAndSheet) {
  openWindow();
  const std::string printed = run(&checkHelpAndShortcuts);
  EXPECT_EQ(checks.failed(), 0) << printed;
  // The exact count matters: a stage that stopped early could have no failures and still have
  // skipped checks.
  EXPECT_EQ(checks.passed(), 7) << printed;
  EXPECT_FALSE(workspace->editor().isShortcutsPresented());
}

TEST_F(OnboardingWindowTest, TheTourPassesAtBothSizesAndLeavesTheWindowAsItFoundIt) {
  app::KeyRouter::install({});
  openWindow();
  app::MainWindow* shown = window.data();
  ASSERT_NE(shown, nullptr);
  const QSize before = shown->size();
  const std::string printed = run(&checkTour);
  EXPECT_EQ(checks.failed(), 0) << printed;
  // 36 + 3 + 7 = 46 checks, so a part of the tour that was silently skipped shows up here.
  EXPECT_EQ(checks.passed(), 2 * 18 + 3 + 7) << printed;
  EXPECT_EQ(shown->size(), before);
  EXPECT_FALSE(workspace->editor().tour().has_value());
  EXPECT_TRUE(workspace->preferences().hasSeenTour());
}

TEST_F(OnboardingWindowTest, SequenceResetsAreOneNamedStepEachAndUndoBringsFramingBack) {
  openWindow();
  // Set after the window opened and unlike its built-in landscape at 30 fps, so the printed target
  // can only come from the saved setup: vertical gives 1080×1920, and the rate is 24.
  workspace->preferences().setNewProjectSetup(
      ProjectSetup(ProjectTemplate::timelapse, CanvasShape::vertical, StandardRates::fps24));
  const std::string printed = run(&checkSequenceResets);
  EXPECT_EQ(checks.failed(), 0) << printed;
  EXPECT_NE(printed.find(
                "reset target (the saved new-document setup): 1080\u00d71920, 24 fps, 1 f, fill"),
            std::string::npos)
      << printed;
  // Framing was reset after timing and then undone, so it is the next step to redo while the
  // timing reset is the next to undo.
  QUndoStack* stack = workspace->undoStack();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->undoText(), QStringLiteral("Reset Timing"));
  EXPECT_EQ(stack->redoText(), QStringLiteral("Reset Framing"));
}

// Three checks fail against preferences that hold nothing from an earlier launch. The exact
// comparison also proves that the line about the untitled document's setup is absent.
TEST_F(OnboardingWindowTest, ASecondLaunchOnFreshPreferencesFailsThriceAndPrintsNoSetupLine) {
  openWindow();
  // Takes back what openWindow stored, so the window looks like one whose first launch never
  // finished.
  workspace->preferences().setHasCompletedOnboarding(false);
  app::WelcomeFlow::of(*workspace).presentWelcome();  // what a launch without onboarding shows
  const std::string printed = run(&checkSecondLaunch);
  EXPECT_EQ(printed,
            "\n== Second launch (same preferences)\n"
            "\u2717 the first launch's onboarding state was kept\n"
            "\u2717 a second launch does not show the welcome flow\n"
            "\u2717 the text size chosen in the first launch was kept (Large) \u2014 medium\n");
}

// The preferences are saved only after the window exists. The first three checks pass, while the
// untitled sequence still has 30 fps against the saved 60, so the fourth fails and prints both.
TEST_F(OnboardingWindowTest, ASecondLaunchComparesTheUntitledSequenceWithTheSavedSetup) {
  openWindow();  // at the built-in 30 fps
  app::Preferences& preferences = workspace->preferences();
  preferences.setHasCompletedOnboarding(true);
  preferences.setHasSeenTour(true);
  preferences.setNewProjectSetup(
      ProjectSetup(ProjectTemplate::timelapse, CanvasShape::landscape, StandardRates::fps60));
  preferences.setTextSize(app::TextSize::large);
  const std::string printed = run(&checkSecondLaunch);
  EXPECT_EQ(printed,
            "\n== Second launch (same preferences)\n"
            "\u2713 the first launch's onboarding state was kept\n"
            "\u2713 a second launch does not show the welcome flow\n"
            "\u2713 the text size chosen in the first launch was kept (Large)\n"
            "\u2717 the untitled document starts with the saved setup \u2014 1920\u00d71080 30 fps "
            "vs landscape 60 fps\n");
}

// The window opened with onboarding completed, so no sheet came up, and clearing the flag
// afterwards doesn't bring one. The stage reports this as failed checks and not as an error, which
// is why run still finds a result. Checks that don't need the sheet still pass.
TEST_F(OnboardingWindowTest, AFirstLaunchWithoutTheWelcomeSheetSaysSoAndEndsThePages) {
  openWindow();
  workspace->preferences().setHasCompletedOnboarding(false);
  const std::string printed = run(&checkWelcomeFlow);
  EXPECT_EQ(printed,
            "\n== Welcome flow (first launch)\n"
            "\u2717 a first launch shows the welcome flow as a sheet on the first window \u2014 "
            "presented false, sheet none\n"
            "\u2713 onboarding state comes from the test preferences, not the user's\n"
            "\n== Text size (welcome flow)\n"
            "\u2713 a fresh install uses Medium text, with nothing stored yet\n"
            "\u2713 Small is the original size and the others are larger\n"
            "\u2717 the welcome sheet is up for the text size checks\n"
            "\n== Welcome flow (pages)\n"
            "\u2717 the welcome model exists\n");
}

}  // namespace
}  // namespace quorvale::devmodes
