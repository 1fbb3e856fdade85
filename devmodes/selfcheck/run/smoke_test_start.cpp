#include "devmodes/selfcheck/run/smoke_test_start.hpp"

#include <unistd.h>

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>
#include <stop_token>

#include "app/settings/test_environment.hpp"
#include "app/shell/document_controller.hpp"
#include "devmodes/selfcheck/harness/app_documents.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"
#include "devmodes/selfcheck/textsize/text_size_stages.hpp"

namespace quorvale::devmodes {

using selfcheck::RunError;
using selfcheck::Task;

namespace {

constexpr std::string_view thrownCheck = "session finished without throwing";

// The one run of the process. It lives until the process ends, which it does by itself.
struct SmokeRun {
  selfcheck::SmokeChecks checks;
  QObject context;
  std::stop_source interruption;
  selfcheck::Waits waits{context, interruption.get_token()};
};

SmokeRun* activeRun = nullptr;

// A failed step that is no check of its own: one more failure, one line.
void recordThrown(selfcheck::SmokeChecks& checks, std::string_view description) {
  const auto detail = std::string(description);
  checks.check(thrownCheck, false, [&detail] { return detail; });
}

// Clean-up lines, the leftover check, the summary, and the end of the process: no event-loop
// turn, no destructors while the render, import and decoding threads still run.
[[noreturn]] void endRun(selfcheck::SmokeChecks& checks) {
  if (app::TestEnvironment* environment = app::TestEnvironment::current()) {
    for (const std::string& path : environment->cleanUp()) checks.info("cleaned up " + path);
    const std::vector<std::string> left = environment->leftoverPaths();
    checks.check("nothing left in the XDG config, data and cache folders in the app's name",
                 left.empty(), [&left] { return selfcheck::listText(left); });
  }
  const int status = checks.summary();
  std::fflush(nullptr);
  ::_exit(status);
}

Task<Step> closingSteps(RunState& run) {
  if (app::Workspace* live = run.workspace.data()) leaveTextSizeLarge(run.checks, *live);
  if (app::MainWindow* first = run.firstDocument.data()) {
    first->undoStack().setClean();
    first->close();
  }
  co_await selfcheck::settle(run.waits);
  co_return Course::goOn;
}

Task<Step> runPhases(RunState& run) {
  {
    auto launch = launchPhase(run);
    const Step launched = co_await std::move(launch);
    if (!launched || *launched == Course::endRun) co_return launched;
  }
  const RunEnvironment environment = RunEnvironment::current();
  for (const PhaseStep& step : phaseTable()) {
    if (!step.runs(environment)) continue;
    auto phase = step.run(run);
    const Step done = co_await std::move(phase);
    if (!done || *done == Course::endRun) co_return done;
  }
  auto closing = closingSteps(run);
  co_return co_await std::move(closing);
}

Task<void> runSmokeTest(SmokeRun& smoke, app::DocumentController& controller) {
  app::TestEnvironment* environment = app::TestEnvironment::current();
  if (environment == nullptr) {
    recordThrown(smoke.checks, "no test environment");
    endRun(smoke.checks);
  }
  std::optional<std::string> thrown;
  {
    RunState run{smoke.checks,
                 smoke.waits,
                 controller,
                 *environment,
                 environment->temporaryDirectory(),
                 {},
                 {},
                 {},
                 {},
                 {},
                 {}};
    try {
      auto phases = runPhases(run);
      const Step outcome = co_await std::move(phases);
      if (!outcome) thrown = outcome.error().message;
    } catch (const std::exception& error) {
      thrown = error.what();
    } catch (...) {
      thrown = std::string();
    }
    // The run lets go of its window, workspace and documents before it reports.
  }
  if (thrown) recordThrown(smoke.checks, *thrown);
  endRun(smoke.checks);
}

}  // namespace

void startSmokeTest(app::DocumentController& controller) {
  // Only a run ends this process: a window closing, the last one included, quits nothing.
  QApplication::setQuitOnLastWindowClosed(false);
  activeRun = new SmokeRun();
  QTimer::singleShot(0, &activeRun->context, [&controller] {
    selfcheck::startDetached(runSmokeTest(*activeRun, controller), [](auto) {});
  });
}

void smokeTestLoopEnded() {
  if (activeRun == nullptr) {
    std::fflush(nullptr);
    ::_exit(1);
  }
  activeRun->interruption.request_stop();
  recordThrown(activeRun->checks, "the event loop ended before the run did");
  endRun(activeRun->checks);
}

}  // namespace quorvale::devmodes
