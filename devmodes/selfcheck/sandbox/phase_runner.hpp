#pragma once

// The frame of one sandbox check launch: choosing the phase by its exact name, turning an
// error that ends it into one failed line, and the summary with its exit status.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"

namespace quorvale::devmodes::sandbox {

inline constexpr std::string_view importPhase = "import";
inline constexpr std::string_view importMorePhase = "import-more";
inline constexpr std::string_view reopenPhase = "reopen";

// A phase ends with nothing, or with the error that stopped it.
using PhaseResult = std::expected<void, std::string>;
using Phase = std::function<selfcheck::Task<PhaseResult>(selfcheck::SmokeChecks&)>;

struct Phases {
  Phase import;
  Phase importMore;
  Phase reopen;
};

// Whether the text names one of the three phases (exactly, case and all).
bool isPhaseName(std::string_view phase);

// The check that fails when the text names no phase.
void reportUnknownPhase(selfcheck::SmokeChecks& checks, std::string_view phase);

// Runs the named phase and prints the summary; the exit status (1 when any check failed, an
// unknown phase and a phase ending with an error or an exception included).
selfcheck::Task<int> runPhase(std::string phase, selfcheck::SmokeChecks& checks,
                              const Phases& phases);

// The event loop ended while the phase was still running: one failed line and the summary;
// the exit status (always 1).
int reportUnfinished(selfcheck::SmokeChecks& checks);

// Starts the run on the application's event loop at its first turn and runs the loop until the
// run ends; the run's exit status, or `reportUnfinished`'s when the loop ends first. A run left
// unfinished so may still end later, if its waits resume it, and then changes nothing here.
int runOnEventLoop(selfcheck::SmokeChecks& checks, selfcheck::Task<int> run);

}  // namespace quorvale::devmodes::sandbox
