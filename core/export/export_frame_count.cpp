/*
 * Picks the source of an export's frame count: the GIF's own plan, or the project's total for
 * other containers.
 */
#include "core/export/export_frame_count.hpp"

#include "core/export/gif_plan.hpp"

namespace quorvale {

std::int64_t exportFrameCount(const Project& project, const ExportSettings& settings) {
  if (settings.container == ExportContainer::gif)
    return GIFPlan::forProject(project, settings.gif).frameCount();
  return project.totalFrames();
}

}  // namespace quorvale
