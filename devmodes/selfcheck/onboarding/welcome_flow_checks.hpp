#pragma once

// What a new user meets: the welcome flow on the first launch, its pages for every kind of
// project, the saved setup, Start Empty with the tour and a second window; and, on the next
// launch with the same preferences, that all of it was remembered.

#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// The phases "Welcome flow (first launch)" and "Welcome flow (pages)". Ends with an error
// when the fixture pictures can't be written, the import runs out of time or the run is
// interrupted; leaves the first window with a fresh untitled document.
StageTask checkWelcomeFlow(RunState& run);

// The phase "Second launch (same preferences)"; ends with an error only when the run is
// interrupted.
StageTask checkSecondLaunch(RunState& run);

// Puts the window's document back to a new untitled one: the built-in project (stored
// without an undo step), an empty undo stack, no chosen canvas and no canvas offer.
void resetToFreshDocument(app::Workspace& workspace);

}  // namespace quorvale::devmodes
