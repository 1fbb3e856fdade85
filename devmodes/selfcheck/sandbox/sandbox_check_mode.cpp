#include "devmodes/selfcheck/sandbox/sandbox_check_mode.hpp"

#include <unistd.h>

#include <QApplication>
#include <QObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <stop_token>
#include <string>

#include "app/settings/preferences.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"
#include "devmodes/selfcheck/sandbox/hand_over.hpp"
#include "devmodes/selfcheck/sandbox/import_phases.hpp"
#include "devmodes/selfcheck/sandbox/phase_context.hpp"
#include "devmodes/selfcheck/sandbox/phase_runner.hpp"
#include "devmodes/selfcheck/sandbox/reopen_phase.hpp"
#include "devmodes/selfcheck/sandbox/working_folder.hpp"

namespace quorvale::devmodes {

namespace {

// The summary is out; nothing of the process may run after it (no destructor writes a
// preference or a cache file behind the clean-up).
[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  ::_exit(status);
}

}  // namespace

int runSandboxCheckMode(int argc, char** argv, const app::LaunchOptions&) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  // The raw arguments, byte for byte: the phase follows the first "--sandbox-check", and
  // everything after the phase is handed over.
  const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
  const auto option = std::ranges::find_if(arguments, [](const char* argument) {
    return std::strcmp(argument, "--sandbox-check") == 0;
  });
  const auto phaseAt = option == arguments.end() ? arguments.end() : option + 1;
  const std::string phase = phaseAt == arguments.end() ? std::string() : std::string(*phaseAt);
  const std::span<char* const> handed = phaseAt == arguments.end()
                                            ? std::span<char* const>()
                                            : std::span(phaseAt + 1, arguments.end());

  selfcheck::SmokeChecks checks;
  if (!sandbox::isPhaseName(phase)) {
    sandbox::reportUnknownPhase(checks, phase);
    finish(checks.summary());
  }

  // Handed over before anything reads a file, as the system does with documents at launch.
  std::vector<std::filesystem::path> handedOver = sandbox::absolutePaths(handed);
  for (const auto& path : handedOver) SimulatedSandbox::process().handOver(path);

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvale"));
  QApplication::setOrganizationName(QStringLiteral("Quorvale"));
  QApplication::setQuitOnLastWindowClosed(false);
  // Never the user's own settings: the mode's file, or memory only without a config folder.
  app::Preferences::replaceShared(std::make_unique<app::Preferences>(sandbox::preferencesFile()));

  QObject waitContext;
  std::stop_source never;
  const selfcheck::Waits waits(waitContext, never.get_token());
  const sandbox::PhaseContext context{waits, std::move(handedOver), {}};
  const sandbox::Phases phases{
      [&context](selfcheck::SmokeChecks& c) { return sandbox::checkImport(c, context); },
      [&context](selfcheck::SmokeChecks& c) { return sandbox::checkImportMore(c, context); },
      [&context](selfcheck::SmokeChecks& c) { return sandbox::checkReopen(c, context); },
  };
  finish(sandbox::runOnEventLoop(checks, sandbox::runPhase(phase, checks, phases)));
}

}  // namespace quorvale::devmodes
