#pragma once

// The Reset actions of the sequence inspector's Canvas, Timing and Framing sections: each
// returns its settings to what a new document would get, as one named undo step, and undo
// brings them back.

#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// What a new document's sequence is: the saved setup's, else the built-in one.
SequenceSettings sequenceResetTarget(const app::Preferences& preferences);
// "1920×1080, 60 fps, 1 f, fill".
std::string resetTargetText(const SequenceSettings& target);

// The stage "Sequence section resets"; ends with an error only when the window goes away or
// the run is interrupted.
StageTask checkSequenceResets(RunState& run);

}  // namespace quorvale::devmodes
