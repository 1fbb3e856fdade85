#include "devmodes/selfcheck/sandbox/phase_runner.hpp"

#include <QCoreApplication>
#include <QTimer>
#include <exception>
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
  std::optional<int> status;
  QCoreApplication* application = QCoreApplication::instance();
  QTimer::singleShot(0, application, [&run, &status] {
    selfcheck::startDetached(std::move(run), [&status](selfcheck::Outcome<int> outcome) {
      // The run catches what its phase throws; anything else leaves it unfinished.
      if (const int* code = std::get_if<0>(&outcome)) status = *code;
      QCoreApplication::exit(0);
    });
  });
  QCoreApplication::exec();
  if (!status) return reportUnfinished(checks);
  return *status;
}

}  // namespace quorvale::devmodes::sandbox
