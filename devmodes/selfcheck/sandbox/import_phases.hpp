#pragma once

// The first launches of the chain. "import" builds a project from a handed-over folder, loose
// photos and a sound file, checks it while the hand-over's access is live and leaves it for
// the next launches; "import-more" reopens it through its grants alone and adds more loose
// photos, so their grants pile up for "reopen".

#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/sandbox/phase_context.hpp"
#include "devmodes/selfcheck/sandbox/phase_runner.hpp"

namespace quorvale::devmodes::sandbox {

selfcheck::Task<PhaseResult> checkImport(selfcheck::SmokeChecks& checks,
                                         const PhaseContext& context);
selfcheck::Task<PhaseResult> checkImportMore(selfcheck::SmokeChecks& checks,
                                             const PhaseContext& context);

}  // namespace quorvale::devmodes::sandbox
