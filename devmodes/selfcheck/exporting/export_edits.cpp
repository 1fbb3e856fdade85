#include "devmodes/selfcheck/exporting/export_edits.hpp"

namespace quorvale::devmodes {

void selfCheckBurnIn(OverlaySettings& overlay) {
  BurnIn burnIn;
  burnIn.templateText = "{filename}";
  burnIn.position = OverlayPosition::topLeft;
  burnIn.size = 0.06;
  burnIn.color = RGBA::white();
  burnIn.backing = true;
  overlay.burnIn = burnIn;
}

bool addGoldenHourCaption(Project& project, std::int64_t clipIndex) {
  if (clipIndex < 0 || static_cast<std::size_t>(clipIndex) >= project.clips.size()) return false;
  Caption caption;
  caption.text = "Golden hour";
  caption.position = OverlayPosition::bottom;
  caption.size = 0.08;
  caption.color = RGBA::white();
  caption.backing = true;
  project.clips.modify(static_cast<std::size_t>(clipIndex),
                       [&caption](Clip& clip) { clip.caption = caption; });
  return true;
}

}  // namespace quorvale::devmodes
