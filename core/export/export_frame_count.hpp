#pragma once

#include <cstdint>

#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"

namespace quorvale {

// The frames an export of `project` with `settings` writes: a GIF's own frames (its rate is
// lower than the timeline's when the GIF's maximum is), a movie's the timeline's. The estimate,
// the progress from its first report on, and the finished file all count these.
std::int64_t exportFrameCount(const Project& project, const ExportSettings& settings);

}  // namespace quorvale
