/*
 * Turns an argument list into a `LaunchOptions` by testing for one mode after another and
 * returning at the first match, so the order of the tests is the precedence. `operandOf` serves
 * the two modes that take an operand. Only a list that names no mode reaches the onboarding flag
 * and the file loop.
 */
#include "app/shell/launch_options.hpp"

#include <optional>

namespace quorvale::app {

namespace {

const QString snapshotsOption = QStringLiteral("--ui-snapshots");
const QString sandboxOption = QStringLiteral("--sandbox-check");
const QString smokeTestOption = QStringLiteral("--smoke-test");
const QString resetOnboardingOption = QStringLiteral("--reset-onboarding");

// The operand after the first occurrence of `option`, taken as it stands; `fallback` when the
// option is last. Empty optional when the option is absent.
std::optional<QString> operandOf(const QStringList& arguments, const QString& option,
                                 const QString& fallback) {
  // Starting at 1 skips the program's path; a list shorter than that finds nothing.
  const qsizetype at = arguments.indexOf(option, 1);
  if (at < 0) return std::nullopt;
  return at + 1 < arguments.size() ? arguments[at + 1] : fallback;
}

}  // namespace

LaunchOptions parseLaunch(const QStringList& arguments) {
  LaunchOptions options;
  if (const auto folder = operandOf(arguments, snapshotsOption, QStringLiteral("snapshots"))) {
    options.mode = LaunchOptions::Mode::snapshots;
    options.snapshotFolder = *folder;
    return options;
  }
  // The empty fallback still fills the optional, so a bare `--sandbox-check` selects this mode.
  if (const auto phase = operandOf(arguments, sandboxOption, QString())) {
    options.mode = LaunchOptions::Mode::sandboxCheck;
    options.sandboxPhase = *phase;
    return options;
  }
  if (arguments.indexOf(smokeTestOption, 1) >= 0) {
    options.mode = LaunchOptions::Mode::smokeTest;
    return options;
  }
  options.resetOnboarding = arguments.indexOf(resetOnboardingOption, 1) >= 0;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (!arguments[i].isEmpty() && !arguments[i].startsWith(u'-'))
      options.files.push_back(arguments[i]);
  }
  return options;
}

}  // namespace quorvale::app
