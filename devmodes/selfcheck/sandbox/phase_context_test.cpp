/*
 * Checks the wording of step errors and that the import limit really bounds the wait. The second
 * test imports the same nonexistent path twice, with limits of 0 ms and 10 s, so the limit alone
 * decides between a timeout and a summary.
 */
#include "devmodes/selfcheck/sandbox/phase_context.hpp"

#include <gtest/gtest.h>

#include <QObject>

#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/shared/windowless_workspace.hpp"

namespace quorvale::devmodes::sandbox {
namespace {

using std::chrono::milliseconds;

TEST(PhaseContext, AStepThatOutlastsItsLimitEndsWithAnErrorNamingIt) {
  EXPECT_EQ(stepError("the import", selfcheck::RunError::timedOut(), std::chrono::seconds(300)),
            "the import didn't finish within 300 s");
  EXPECT_EQ(stepError("the waveform", selfcheck::RunError::timedOut(), milliseconds(1500)),
            "the waveform didn't finish within 1.5 s");
  EXPECT_EQ(stepError("the export of first.mp4", selfcheck::RunError::failed("disk full"),
                      std::chrono::seconds(300)),
            "the export of first.mp4: disk full");
}

selfcheck::Task<std::expected<app::ImportSummary, std::string>> importWithin(
    const selfcheck::Waits& waits, milliseconds limit, app::Workspace& workspace) {
  // `importAndWait` takes the context by reference; it lives in this coroutine's frame, which
  // stays until the import has been awaited.
  PhaseContext phase{waits, {}, {}};
  phase.limits.imports = limit;
  auto importing = importAndWait(phase, workspace, {"/nowhere/at/all.jpg"});
  co_return co_await std::move(importing);
}

TEST(PhaseContext, AnImportIsAwaitedOnlyUpToItsLimit) {
  selfcheck::testing::application();
  QObject context;
  std::stop_source never;
  const selfcheck::Waits waits(context, never.get_token());
  {
    // Each case makes its own workspace, so an import given up in the first one doesn't count in
    // the second.
    auto made = makeWindowlessWorkspace(Project{});
    auto outcome =
        selfcheck::testing::runOnEventLoop(importWithin(waits, milliseconds(0), made->workspace()));
    const auto& result = std::get<0>(outcome);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the import didn't finish within 0 s");
  }
  {
    auto made = makeWindowlessWorkspace(Project{});
    auto outcome = selfcheck::testing::runOnEventLoop(
        importWithin(waits, milliseconds(10000), made->workspace()));
    const auto& result = std::get<0>(outcome);
    ASSERT_TRUE(result) << result.error();
    // An import that finds nothing to add still finishes: it gives a summary with 0 added, not an
    // error.
    EXPECT_EQ(result->added, 0);
  }
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
