#pragma once

// The text overlays the developer modes' fixed edits put on a project: white text on its dark
// backing, so that the pictures they look at or show read the same on any photo.

#include <string>

#include "core/model/burn_in.hpp"
#include "core/model/caption.hpp"

namespace quorvale::devmodes {

Caption backedCaption(std::string text, OverlayPosition position, double size);
BurnIn backedBurnIn(std::string templateText, OverlayPosition position, double size);

}  // namespace quorvale::devmodes
