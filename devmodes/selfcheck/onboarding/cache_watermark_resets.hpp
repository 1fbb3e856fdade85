#pragma once

// Files that go missing: the monitor stops showing a photo from its cache once the file has
// gone and shows it again when it comes back; the watermark image is relinked like any other
// file; then the sequence sections' resets.

#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// "Missing files in the preview cache", "Watermark image relink" and "Sequence section
// resets" in a row. Ends with an error when a fixture can't be written or moved, a wait runs
// out of time, or a relink that must succeed fails.
StageTask checkPreviewCacheWatermarkAndResets(RunState& run);

}  // namespace quorvale::devmodes
