#pragma once

// The onboarding group of the main run: the tour, Help and shortcuts, access grants, the
// sample project, safe-area guides and Export Frame, the export notice, the preview cache,
// watermark relinking and sequence resets, one after another on the run's window; then the
// window's project goes back to what it was when the group began.

#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// The group as a step of the main run. A stage that ends with an error ends the group at once,
// without the restore, and the run with it.
selfcheck::Task<Step> onboardingStages(RunState& run);

}  // namespace quorvale::devmodes
