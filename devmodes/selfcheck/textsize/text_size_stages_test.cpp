// The text-size stages on real windows, and what they make of a menu, a store and a sheet
// that misbehave.

#include "devmodes/selfcheck/textsize/text_size_stages.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <fstream>

#include "app/workspace/sheet_host.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/perf/window_fixture.hpp"

namespace quorvale::devmodes {
namespace {

namespace fs = std::filesystem;
using app::TextSize;

const std::string listSentence = "View ▸ Text Size lists Small, Medium and Large";

// Keeps the lines marked as failed, with their details, so that a test can name the exact set of
// failures and thereby also prove that every other check passed.
std::vector<std::string> failures(const testing::RecordedChecks& recorded) {
  std::vector<std::string> out;
  for (const std::string& line : recorded.checkLines())
    if (line.starts_with("✗ ")) out.push_back(line);
  return out;
}

// Gives each test a preferences path and a recorder. The windows are locals of the test bodies, so
// they are gone before the destructor removes the folder they write to. `preferences` is built
// from `folder`, which must stay declared above it.
class TextSizeStagesTest : public ::testing::Test {
 protected:
  ~TextSizeStagesTest() override { fs::remove_all(folder); }
  fs::path folder = testing::testFolder("text-size");
  fs::path preferences = folder / "prefs.json";
  testing::RecordedChecks recorded;
};

// Pins the whole stage on a well-behaved window: seven passed checks, in this order and without
// details, and the size back at Medium for whatever stage follows.
TEST_F(TextSizeStagesTest, TheMenuChoosesLargeAndTheTimelineGrowsWithTheText) {
  testing::DocumentWindow window(preferences);
  (void)window.run(checkTextSizeMenuAndTimeline(recorded.checks(), window.waits, window.workspace,
                                                window.window.data()));
  EXPECT_EQ(
      recorded.checkLines(),
      (std::vector<std::string>{
          "✓ " + listSentence, "✓ choosing Large in the menu changes the setting",
          "✓ …and the menu ticks Large",
          "✓ the timeline's track headers and lanes grow with the text (Small 64 / 26 pt)",
          "✓ the timeline pane grows with the text",
          "✓ changing the text size doesn't rewrite the saved pane sizes",
          "✓ exported text is not affected: caption and burn-in sizes are shares of the frame"}))
      << ::testing::PrintToString(recorded.lines());
  EXPECT_EQ(window.workspace->preferences().textSize(), TextSize::medium);
}

// A separator is a menu action with an empty title, so the list check sees a fourth entry "" and
// fails. The other six of the seven checks must not be drawn into that failure.
TEST_F(TextSizeStagesTest, ASeparatorInTheMenuFailsOnlyTheListCheck) {
  testing::DocumentWindow window(preferences);
  QMenu* sizes = nullptr;
  for (QAction* item : selfcheck::menuItems(window.window->menuBar()))
    if (selfcheck::menuTitle(*item) == QStringLiteral("Text Size")) sizes = item->menu();
  // Still null when no item has that title or the item has no submenu; stopping here keeps the
  // next line from using a null menu.
  ASSERT_NE(sizes, nullptr);
  sizes->addSeparator();
  (void)window.run(checkTextSizeMenuAndTimeline(recorded.checks(), window.waits, window.workspace,
                                                window.window.data()));
  EXPECT_EQ(failures(recorded),
            (std::vector<std::string>{"✗ " + listSentence +
                                      " — [\"Small\", \"Medium\", \"Large\", \"\"]"}));
  EXPECT_EQ(recorded.checks().passed(), 6);
}

// A window whose welcome sheet is up, as on a first launch.
struct WelcomeWindow : testing::DocumentWindow {
  explicit WelcomeWindow(fs::path file) : DocumentWindow(std::move(file), false) {
    // Presents the sheet just when it isn't up already, then lets the window settle: the stage
    // takes the sheet's frame at its start as the reference for every later comparison, so the
    // sheet must be in place by then.
    if (!workspace->editor().isWelcomePresented())
      app::WelcomeFlow::of(*workspace).presentWelcome();
    settle(300);
  }
  QDialog* sheet() const { return app::SheetHost::of(window)->current(); }
};

// Has to match the sentence in checkTextSizeInWelcomeFlow word for word, since the tests compare
// whole lines.
std::string whereSentence(std::string_view title) {
  return fmt::format(
      "choosing {} in the welcome flow leaves the sheet where it is (the text size control stays "
      "under the pointer)",
      title);
}

// Expects nine lines: three opening checks, then a place check and a saved check for each of the
// three sizes. The file has no size at the start and holds "medium" at the end, because the
// stage's last choice is written like the others.
TEST_F(TextSizeStagesTest, TheWelcomeFlowKeepsItsSheetAndStoresEachSize) {
  WelcomeWindow window(preferences);
  ASSERT_NE(window.sheet(), nullptr);
  (void)window.run(checkTextSizeInWelcomeFlow(recorded.checks(), window.waits, window.workspace,
                                              window.window.data()));
  std::vector<std::string> expected{"✓ a fresh install uses Medium text, with nothing stored yet",
                                    "✓ Small is the original size and the others are larger",
                                    "✓ the welcome sheet is 950 × 685"};
  // The order is the stage's own; another order here would fail although the same checks ran.
  for (std::string_view title : {"Large", "Small", "Medium"}) {
    expected.push_back("✓ " + whereSentence(title));
    expected.push_back(fmt::format("✓ …and {} is saved", title));
  }
  EXPECT_EQ(recorded.checkLines(), expected) << ::testing::PrintToString(recorded.lines());
  EXPECT_EQ(storedTextSize(window.workspace->preferences()), "medium");
}

TEST_F(TextSizeStagesTest, AStoredSizeFailsTheFreshInstallCheck) {
  // Written before the window exists, so that its preferences start with the key present. The size
  // is Medium, as on a fresh install, so the check fails on the stored key alone.
  std::ofstream(preferences) << R"({"appearance.textSize": "medium"})";
  WelcomeWindow window(preferences);
  (void)window.run(checkTextSizeInWelcomeFlow(recorded.checks(), window.waits, window.workspace,
                                              window.window.data()));
  EXPECT_EQ(
      failures(recorded),
      (std::vector<std::string>{
          "✗ a fresh install uses Medium text, with nothing stored yet — medium, stored medium"}));
}

TEST_F(TextSizeStagesTest, AStoreThatNeverWritesFailsEverySavedCheck) {
  // The empty path stands for preferences without a file, for which storedTextSize gives nothing.
  // The size still changes in memory, so just the three saved checks fail, and "nothing stored
  // yet" holds. The braces matter: with parentheses this line would declare a function.
  WelcomeWindow window{fs::path()};
  (void)window.run(checkTextSizeInWelcomeFlow(recorded.checks(), window.waits, window.workspace,
                                              window.window.data()));
  EXPECT_EQ(failures(recorded), (std::vector<std::string>{"✗ …and Large is saved — stored nil",
                                                          "✗ …and Small is saved — stored nil",
                                                          "✗ …and Medium is saved — stored nil"}));
}

TEST_F(TextSizeStagesTest, ASheetThatShiftsAtLargeFailsOnlyLargesPlaceCheck) {
  WelcomeWindow window(preferences);
  QPointer<QDialog> sheet = window.sheet();
  ASSERT_FALSE(sheet.isNull());
  // Taken before the stage starts, so it is also the position the stage records as its reference.
  const QPoint home = sheet->pos();
  app::Preferences& prefs = window.workspace->preferences();
  // Moves the sheet one pixel to the right at Large and back home at any other size. The stage
  // compares frames exactly, so one pixel is enough, and the return home lets the checks for Small
  // and Medium pass. With the sheet as context object, the connection ends when the sheet is
  // destroyed.
  QObject::connect(&prefs, &app::Preferences::textSizeChanged, sheet, [&prefs, sheet, home] {
    sheet->move(prefs.textSize() == TextSize::large ? home + QPoint(1, 0) : home);
  });
  (void)window.run(checkTextSizeInWelcomeFlow(recorded.checks(), window.waits, window.workspace,
                                              window.window.data()));
  const std::vector<std::string> failed = failures(recorded);
  ASSERT_EQ(failed.size(), 1u) << ::testing::PrintToString(recorded.lines());
  // The coordinates depend on where the window system put the sheet, so the test pins just the
  // detail's shape: two bracketed rectangles with " vs " between them.
  EXPECT_TRUE(failed[0].starts_with("✗ " + whereSentence("Large") + " — (")) << failed[0];
  EXPECT_NE(failed[0].find(") vs ("), std::string::npos) << failed[0];
}

TEST_F(TextSizeStagesTest, LargeIsLeftWrittenForTheNextLaunchWhichFindsIt) {
  {
    // The inner block ends the first window before the second one opens, as two launches would
    // follow each other. On the new file the kept check fails with "medium", which shows that it
    // can fail at all.
    testing::DocumentWindow first(preferences);
    app::Workspace& workspace = *first.workspace;
    checkTextSizeKept(recorded.checks(), workspace);
    leaveTextSizeLarge(recorded.checks(), workspace);
    // Written at once, not at the end of a write delay the process may not see.
    EXPECT_EQ(storedTextSize(workspace.preferences()), "large");
    // The size is Large already, so this call sets nothing, yet it still flushes and reports;
    // hence the same info line twice below.
    leaveTextSizeLarge(recorded.checks(), workspace);
  }
  testing::DocumentWindow second(preferences);
  checkTextSizeKept(recorded.checks(), *second.workspace);
  EXPECT_EQ(recorded.lines(),
            (std::vector<std::string>{
                "✗ the text size chosen in the first launch was kept (Large) — medium",
                "  · left Text Size at Large for the second launch",
                "  · left Text Size at Large for the second launch",
                "✓ the text size chosen in the first launch was kept (Large)"}));
}

}  // namespace
}  // namespace quorvale::devmodes
