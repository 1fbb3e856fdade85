#pragma once

// The last launch of the chain: from the two project files alone, in a process that was
// handed nothing, it proves that without grants every photo is out of reach, that the saved
// grants bring everything back, that loose photos are opened only for their reads (more of
// them than the process may hold open at once), and that the project still exports. It
// removes the working folder and the mode's preferences at its end, also after an error.

#include <cstdint>

#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/sandbox/phase_context.hpp"
#include "devmodes/selfcheck/sandbox/phase_runner.hpp"

namespace quorvale::devmodes::sandbox {

selfcheck::Task<PhaseResult> checkReopen(selfcheck::SmokeChecks& checks,
                                         const PhaseContext& context);

// The open-file check of the reopen phase: passes when the loose photos outnumber the limit.
void checkOpenFileCount(selfcheck::SmokeChecks& checks, std::int64_t loose, std::int64_t limit);

// Removes the working folder when the check made it, and the mode's preferences file.
PhaseResult cleanUp();

}  // namespace quorvale::devmodes::sandbox
