#include "app/workspace/auto_render_scale.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale::app {

bool AutoRenderScale::noteRender(double seconds, double frameSeconds) {
  if (!std::isfinite(seconds) || !std::isfinite(frameSeconds) || !(frameSeconds > 0)) return false;
  // A little short of a frame's time: the monitor also has to draw the picture.
  if (seconds > frameSeconds * 0.9) ++slow_;
  if (seconds * 4.0 < frameSeconds * 0.6) ++fast_;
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
