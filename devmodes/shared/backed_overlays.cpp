/*
 * Both builders start from a default overlay and set the same five fields, so anything else the
 * model holds keeps its default; the text is moved in and the size taken as given.
 */
#include "devmodes/shared/backed_overlays.hpp"

#include <utility>

namespace quorvale::devmodes {

Caption backedCaption(std::string text, OverlayPosition position, double size) {
  Caption caption;
  caption.text = std::move(text);
  caption.position = position;
  caption.size = size;
  caption.color = RGBA::white();
  caption.backing = true;
  return caption;
}

BurnIn backedBurnIn(std::string templateText, OverlayPosition position, double size) {
  BurnIn burnIn;
  burnIn.templateText = std::move(templateText);
  burnIn.position = position;
  burnIn.size = size;
  burnIn.color = RGBA::white();
  burnIn.backing = true;
  return burnIn;
}

}  // namespace quorvale::devmodes
