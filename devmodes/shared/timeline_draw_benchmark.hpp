#pragma once

// Times the timeline's drawing of a workspace into an offscreen picture at 2 pixels per point,
// the way a window of that size draws it, with no trim tooltip.

#include <cstdint>

#include "app/workspace/workspace.hpp"

namespace quorvale::devmodes {

// The median of `iterations` drawings (at least 1) of `width` × `height` points, in seconds: the
// time at position count / 2 of the sorted times. NaN when no picture of that size can be made.
double benchmarkTimelineDraw(app::Workspace& workspace, std::int64_t iterations, double width,
                             double height);

}  // namespace quorvale::devmodes
