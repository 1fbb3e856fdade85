#include "devmodes/selfcheck/run/phase_table.hpp"

#include <array>

#include "devmodes/selfcheck/onboarding/onboarding_stages.hpp"

namespace quorvale::devmodes {

namespace {

bool always(const RunEnvironment&) {
  return true;
}
bool editingStages(const RunEnvironment& environment) {
  return !environment.skipEditingStages;
}
bool onboardingStagesRun(const RunEnvironment& environment) {
  return !environment.skipOnboardingStages;
}
bool benchImages(const RunEnvironment& environment) {
  return environment.benchImages.has_value();
}
bool perfImages(const RunEnvironment& environment) {
  return environment.perfImages.has_value();
}

constexpr std::array steps{
    PhaseStep{"Import", always, importPhase},
    PhaseStep{"Sample project", always, samplePhase},
    PhaseStep{"Reorder", always, reorderPhase},
    PhaseStep{"Timeline gestures", always, gesturesPhase},
    PhaseStep{"Sort", always, sortPhase},
    PhaseStep{"Duplicate and delete", always, duplicateDeletePhase},
    PhaseStep{"Transitions", always, transitionsPhase},
    PhaseStep{"Bin", always, binPhase},
    PhaseStep{"Playhead", always, playheadPhase},
    PhaseStep{"Zoom", always, zoomPhase},
    PhaseStep{"Playback", always, playbackPhase},
    PhaseStep{"Soundtrack", always, soundtrackPhase},
    PhaseStep{"Keyboard", always, keyboardPhase},
    PhaseStep{"", editingStages, editingPhase},
    PhaseStep{"", onboardingStagesRun, onboardingStages},
    PhaseStep{"Save and reopen", always, saveReopenPhase},
    PhaseStep{"", benchImages, playbackBenchmarkPhase},
    PhaseStep{"", perfImages, performancePhase},
};

}  // namespace

std::span<const PhaseStep> phaseTable() {
  return steps;
}

}  // namespace quorvale::devmodes
