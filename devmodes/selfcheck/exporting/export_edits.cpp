/*
 * Two preset overlay edits, one on overlay settings and one on a clip, the second guarded by an
 * index check.
 */
#include "devmodes/selfcheck/exporting/export_edits.hpp"

#include "devmodes/shared/backed_overlays.hpp"

namespace quorvale::devmodes {

void selfCheckBurnIn(OverlaySettings& overlay) {
  overlay.burnIn = backedBurnIn("{filename}", OverlayPosition::topLeft, 0.06);
}

bool addGoldenHourCaption(Project& project, std::int64_t clipIndex) {
  // The sign test comes first because a negative index cast to size_t would turn into a huge
  // value.
  if (clipIndex < 0 || static_cast<std::size_t>(clipIndex) >= project.clips.size()) return false;
  const Caption caption = backedCaption("Golden hour", OverlayPosition::bottom, 0.08);
  project.clips.modify(static_cast<std::size_t>(clipIndex),
                       [&caption](Clip& clip) { clip.caption = caption; });
  return true;
}

}  // namespace quorvale::devmodes
