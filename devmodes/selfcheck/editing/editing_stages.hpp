#pragma once

// The eight editing stages of the driver, each in its own file, in the order they run; the
// typed fields close the clip edits when the run goes on past them.

#include "devmodes/selfcheck/editing/m2b_context.hpp"

namespace quorvale::devmodes {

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
