#include "app/playback/auto_render_scale.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale::app {

bool AutoRenderScale::noteRender(double seconds, double frameSeconds) {
  if (!std::isfinite(seconds) || !std::isfinite(frameSeconds) || !(frameSeconds > 0)) return false;
  // Well short of a frame's time: renders vary, and the monitor also has to draw the
  // picture. Coming back needs room to spare, so the scale doesn't swing to and fro.
  if (seconds > frameSeconds * 0.6) ++slow_;
  if (seconds * 4.0 < frameSeconds * 0.35) ++fast_;
  if (++renders_ < rendersPerJudgement) return false;
  const double before = scale_;
  if (slow_ >= rendersPerJudgement - 1) {
    scale_ = std::max(lowest, scale_ * 0.5);
  } else if (fast_ == rendersPerJudgement) {
    scale_ = std::min(1.0, scale_ * 2.0);
  }
  renders_ = 0;
  slow_ = 0;
  fast_ = 0;
  return scale_ != before;
}

}  // namespace quorvale::app
