/*
 * Tests the sheet waits against a real widget with a sheet host, and the finished-export check
 * against a table of phases. Waits are run in two ways: `valueWithoutWaiting` takes only a value
 * that is ready before the start returns, which shows that the wait never suspended, while
 * `valueOnEventLoop` runs the loop until the task ends. The fixture holds its window in a
 * QPointer, so a test may delete it midway.
 */
#include "devmodes/selfcheck/exporting/sheet_waits.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <variant>

#include "app/workspace/sheet_host.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::devmodes {
namespace sheet_waits_test {

using namespace selfcheck;
using namespace std::chrono_literals;

// A task that ends without suspending hands its value over before `startDetached` returns;
// none means it was still waiting.
std::optional<bool> valueWithoutWaiting(Task<bool> task) {
  std::optional<bool> value;
  startDetached(std::move(task), [&value](Outcome<bool> outcome) {
    // Index 0 holds the task's value; another outcome leaves `value` empty, the same as a task
    // still waiting.
    if (outcome.index() == 0) value = std::get<0>(outcome);
  });
  return value;
}

bool valueOnEventLoop(Task<bool> task) {
  Outcome<bool> outcome = testing::runOnEventLoop(std::move(task));
  return outcome.index() == 0 && std::get<0>(outcome);
}

class SheetWaitsTest : public ::testing::Test {
 protected:
  SheetWaitsTest() {
    // Qt needs its application object before the first widget is made.
    testing::application();
    window = new QWidget;
    window->resize(600, 400);
    window->show();
    host = new app::SheetHost(window);
  }
  // Deleting null does nothing, so a test that has already deleted the window needs no special
  // case.
  ~SheetWaitsTest() override { delete window.data(); }

  // Stands before `waits`, as the stop source does, because members are built in declaration order
  // and `waits` takes both.
  QObject context;
  std::stop_source interruption;
  Waits waits{context, interruption.get_token()};
  QPointer<QWidget> window;
  app::SheetHost* host = nullptr;
};

TEST_F(SheetWaitsTest, ASheetOpenedLaterIsSeenAndOneAlreadyShownAtOnce) {
  EXPECT_FALSE(hasAttachedSheet(window));
  // The sheet comes 100 ms into a wait of 3 s, so the first look misses it and a later poll has to
  // find it.
  QTimer::singleShot(100ms, &context, [this] { host->present(new QDialog); });
  EXPECT_TRUE(valueOnEventLoop(waitForSheet(waits, window, 3)));
  EXPECT_TRUE(hasAttachedSheet(window));

  // Already showing: the answer comes at once, with no timer armed.
  EXPECT_EQ(valueWithoutWaiting(waitForSheet(waits, window, 3)), true);
  EXPECT_EQ(valueWithoutWaiting(waitForSheet(waits, window, 0)), true);
  // A limit of 0 looks once and says what it sees.
  EXPECT_EQ(valueWithoutWaiting(waitForSheetToClose(waits, window, 0)), false);
}

TEST_F(SheetWaitsTest, ASheetClosedButNotYetDeletedCountsAsGone) {
  auto* sheet = new QDialog;
  host->present(sheet);
  ASSERT_TRUE(hasAttachedSheet(window));
  QPointer<QDialog> kept(sheet);
  sheet->done(QDialog::Rejected);
  ASSERT_FALSE(kept.isNull());  // its deletion is still to come
  EXPECT_FALSE(hasAttachedSheet(window));
  EXPECT_EQ(valueWithoutWaiting(waitForSheetToClose(waits, window, 0)), true);
  EXPECT_EQ(valueWithoutWaiting(waitForSheet(waits, window, 0)), false);
}

TEST_F(SheetWaitsTest, ASheetThatNeverClosesRunsTheWaitOutAndAWindowGoneHasNone) {
  host->present(new QDialog);
  const auto start = Clock::now();
  EXPECT_FALSE(valueOnEventLoop(waitForSheetToClose(waits, window, 0.2)));
  // Running out must take the full 0.2 s; an early false would mean that the wait gave up.
  EXPECT_GE(Clock::now() - start, 200ms);

  delete window.data();
  EXPECT_EQ(valueWithoutWaiting(waitForSheetToClose(waits, window, 0)), true);
  EXPECT_EQ(valueWithoutWaiting(waitForSheet(waits, window, 0)), false);
  // A plain widget has no sheet host at all.
  QWidget plain;
  EXPECT_FALSE(hasAttachedSheet(&plain));
}

TEST(ExportFinished, OnlyAFinishedExportCounts) {
  using Session = app::ExportSession;
  const std::vector<std::pair<Session::Phase, bool>> cases{
      {Session::Idle{}, false},
      {Session::Exporting{}, false},
      {Session::Cancelling{}, false},
      {Session::Failed{QStringLiteral("The disk is full."), QStringLiteral("Free some space.")},
       false},
      {Session::Finished{}, true},
  };
  for (const auto& [phase, finished] : cases) {
    EXPECT_EQ(exportFinished(phase), finished) << "phase " << phase.index();
  }
}

}  // namespace sheet_waits_test
}  // namespace quorvale::devmodes
