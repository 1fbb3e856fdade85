/*
 * Turns environment variables into the settings of a self-check run and lists the phase headers
 * those settings leave. Reading goes through a lookup function, so current() supplies the
 * process's variables while another caller can hand in its own. stepsAfterLaunch() applies the
 * settings to the phase table without running a phase.
 */
#include "devmodes/selfcheck/run/run_environment.hpp"

#include <QByteArray>
#include <QtGlobal>

#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

RunEnvironment RunEnvironment::read(
    const std::function<std::optional<std::string>(std::string_view)>& lookup) {
  // An empty value gives none, because an empty path inside the optional would still count as a
  // folder.
  const auto folder = [&](std::string_view name) -> std::optional<std::filesystem::path> {
    const auto value = lookup(name);
    if (!value || value->empty()) return std::nullopt;
    return std::filesystem::path(*value);
  };
  RunEnvironment environment;
  environment.relaunch = lookup("QUORVALE_SMOKE_RELAUNCH").has_value();
  environment.skipEditingStages = lookup("QUORVALE_SMOKE_SKIP_M2B").has_value();
  environment.skipOnboardingStages = lookup("QUORVALE_SMOKE_SKIP_M3").has_value();
  environment.benchImages = folder("QUORVALE_BENCH_IMAGES");
  environment.perfImages = folder("QUORVALE_PERF_IMAGES");
  return environment;
}

RunEnvironment RunEnvironment::current() {
  return read([](std::string_view name) -> std::optional<std::string> {
    // The view need not end in a null character, which the Qt calls expect, so the name is copied.
    const QByteArray key(name.data(), static_cast<qsizetype>(name.size()));
    if (!qEnvironmentVariableIsSet(key.constData())) return std::nullopt;
    return qEnvironmentVariable(key.constData()).toStdString();
  });
}

std::vector<std::string_view> stepsAfterLaunch(const RunEnvironment& environment) {
  std::vector<std::string_view> headers;
  if (environment.relaunch) return headers;
  for (const PhaseStep& step : phaseTable())
    if (step.runs(environment) && !step.header.empty()) headers.push_back(step.header);
  return headers;
}

}  // namespace quorvale::devmodes
