#pragma once

// The fixed edits the export stage makes before it looks for overlays in exported pixels,
// and the parts of a frame it compares.

#include <cstdint>

#include "core/model/overlay_settings.hpp"
#include "core/model/project.hpp"
#include "devmodes/selfcheck/harness/picture_sampling.hpp"

namespace quorvale::devmodes {

// The file name of each frame's photo, top left, white on its backing.
void selfCheckBurnIn(OverlaySettings& overlay);
// "Golden hour" at the bottom of the clip at `clipIndex`, white on its backing; false, with
// the project unchanged, for an index outside the clip list.
bool addGoldenHourCaption(Project& project, std::int64_t clipIndex);

// Where the burn-in and the caption are drawn, and a part of the frame neither covers.
inline constexpr selfcheck::UnitRegion burnInRegion{0.02, 0.02, 0.3, 0.1};
inline constexpr selfcheck::UnitRegion captionRegion{0.3, 0.82, 0.4, 0.14};
inline constexpr selfcheck::UnitRegion untouchedRegion{0.6, 0.35, 0.3, 0.25};

}  // namespace quorvale::devmodes
