#pragma once

// The steps of the self-check's main run after the launch, in order, each with the condition
// on it. Stages of this run that are not part of this build have no routine and never run.

#include <span>
#include <string_view>

#include "devmodes/selfcheck/run/run_environment.hpp"
#include "devmodes/selfcheck/run/run_state.hpp"

namespace quorvale::devmodes {

struct PhaseStep {
  std::string_view header;  // the phase's header, empty for a stage that prints its own
  bool (*condition)(const RunEnvironment&);
  PhaseFunction run;  // none for a stage not in this build

  bool runs(const RunEnvironment& environment) const {
    return run != nullptr && condition(environment);
  }
};

std::span<const PhaseStep> phaseTable();

// The phases, each in its own file.
selfcheck::Task<Step> launchPhase(RunState& run);
selfcheck::Task<Step> importPhase(RunState& run);
selfcheck::Task<Step> samplePhase(RunState& run);
selfcheck::Task<Step> reorderPhase(RunState& run);
selfcheck::Task<Step> gesturesPhase(RunState& run);
selfcheck::Task<Step> sortPhase(RunState& run);
selfcheck::Task<Step> duplicateDeletePhase(RunState& run);
selfcheck::Task<Step> transitionsPhase(RunState& run);
selfcheck::Task<Step> binPhase(RunState& run);
selfcheck::Task<Step> playheadPhase(RunState& run);
selfcheck::Task<Step> zoomPhase(RunState& run);
selfcheck::Task<Step> playbackPhase(RunState& run);
selfcheck::Task<Step> soundtrackPhase(RunState& run);
selfcheck::Task<Step> keyboardPhase(RunState& run);
selfcheck::Task<Step> editingPhase(RunState& run);
selfcheck::Task<Step> saveReopenPhase(RunState& run);
selfcheck::Task<Step> playbackBenchmarkPhase(RunState& run);
selfcheck::Task<Step> performancePhase(RunState& run);
// The onboarding stages' View menu text-size stage.

}  // namespace quorvale::devmodes
