/*
 * Takes one phase from its name to an exit status. `runOnEventLoop` starts the task inside the
 * loop, `runPhase` picks the phase, and `guarded` turns whatever it throws into an error value, so
 * that a returned error and an exception both end as one failed check before the summary.
 */
#include "devmodes/selfcheck/sandbox/phase_runner.hpp"

#include <QCoreApplication>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

#include "devmodes/selfcheck/sandbox/sandbox_texts.hpp"

namespace quorvale::devmodes::sandbox {

namespace {

selfcheck::Task<PhaseResult> guarded(const Phase& phase, selfcheck::SmokeChecks& checks) {
  try {
    auto running = phase(checks);
    co_return co_await std::move(running);
  } catch (const std::exception& error) {
    co_return std::unexpected(std::string(error.what()));
  } catch (...) {
    // Something thrown that isn't a `std::exception` has no text to give, but it still has to come
    // back as an error so that the phase fails.
    co_return std::unexpected(std::string());
  }
}

}  // namespace

bool isPhaseName(std::string_view phase) {
  return phase == importPhase || phase == importMorePhase || phase == reopenPhase;
}

void reportUnknownPhase(selfcheck::SmokeChecks& checks, std::string_view phase) {
  checks.checkText(phaseChoiceCheck, false, describePhaseChoice(phase));
}

// `checks` and `phases` are held by reference across the await, so the caller has to keep both
// until the run ends, even when the loop ends earlier.
selfcheck::Task<int> runPhase(std::string phase, selfcheck::SmokeChecks& checks,
                              const Phases& phases) {
  const Phase* chosen = phase == importPhase       ? &phases.import
                        : phase == importMorePhase ? &phases.importMore
                        : phase == reopenPhase     ? &phases.reopen
                                                   : nullptr;
  if (chosen == nullptr) {
    reportUnknownPhase(checks, phase);
    co_return checks.summary();
  }
  auto running = guarded(*chosen, checks);
  const PhaseResult result = co_await std::move(running);
  if (!result) checks.checkText(phaseErrorCheck(phase), false, result.error());
  co_return checks.summary();
}

int reportUnfinished(selfcheck::SmokeChecks& checks) {
  checks.check("the sandbox check ended before its phase finished", false);
  return checks.summary();
}

int runOnEventLoop(selfcheck::SmokeChecks& checks, selfcheck::Task<int> run) {
  // Shared with the run: one the loop left unfinished may still end later, from other events,
  // and then has no status to give and no loop of its own to end.
  struct State {
    std::optional<int> status;
    bool looping = true;
  };
  const auto state = std::make_shared<State>();
  QCoreApplication* application = QCoreApplication::instance();
  // The run has to start inside the loop: `exit` does nothing before `exec` is running, so a run
  // that ended at once would leave the loop waiting.
  QTimer::singleShot(0, application, [&run, state] {
    selfcheck::startDetached(std::move(run), [state](selfcheck::Outcome<int> outcome) {
      if (!state->looping) return;
      // The run catches what its phase throws; anything else leaves it unfinished.
      if (const int* code = std::get_if<0>(&outcome)) state->status = *code;
      // The loop's own exit code isn't read. The status travels in `state`, which tells a finished
      // run from a loop that something else ended.
      QCoreApplication::exit(0);
    });
  });
  QCoreApplication::exec();
  state->looping = false;
  if (!state->status) return reportUnfinished(checks);
  return *state->status;
}

}  // namespace quorvale::devmodes::sandbox
