#pragma once

// The eight editing stages of the driver, each in its own file, in the order they run; the
// typed fields close the clip edits when the run goes on past them.

#include "devmodes/selfcheck/editing/m2b_context.hpp"

namespace quorvale::devmodes {

// Whether the project has the clips the clip edits and their typed fields work on: a clip
// under frame 72 and one at position 20 (the typed fields use position 5).
bool holdsClipEditClips(M2bContext& context);

StageTask checkInspectorTabs(M2bContext& context);
StageTask checkClipEdits(M2bContext& context);
StageTask checkTypedFields(M2bContext& context);
StageTask checkMultiSelection(M2bContext& context);
StageTask checkSequenceSettings(M2bContext& context);
StageTask checkAudio(M2bContext& context);
StageTask checkOverlays(M2bContext& context);
StageTask checkMatchBanner(M2bContext& context);
StageTask checkRelink(M2bContext& context);

}  // namespace quorvale::devmodes
