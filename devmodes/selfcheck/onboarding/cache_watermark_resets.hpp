#pragma once

// Files that go missing: the monitor stops showing a photo from its cache once the file has
// gone and shows it again when it comes back; the watermark image is relinked like any other
// file; then the sequence sections' resets.

#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// The preview cache's judgements: every photo offline and the monitor's picture changed from
// the cached one; the placeholder as a fresh render draws it; every photo back and the
// monitor's picture no longer the placeholder. A missing picture never passes.
bool showsOffline(std::size_t missing, const selfcheck::PictureSample& cached,
                  const selfcheck::PictureSample& offline);
bool samePlaceholder(const selfcheck::PictureSample& fresh, const selfcheck::PictureSample& shown);
bool pictureBack(std::size_t missing, const selfcheck::PictureSample& fresh,
                 const selfcheck::PictureSample& back);

// "Missing files in the preview cache", "Watermark image relink" and "Sequence section
// resets" in a row. Ends with an error when a fixture can't be written or moved, a wait runs
// out of time, or a relink that must succeed fails.
StageTask checkPreviewCacheWatermarkAndResets(RunState& run);

}  // namespace quorvale::devmodes
