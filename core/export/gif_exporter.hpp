#pragma once

// Turns a project into an animated GIF. A GIF shows each frame for whole hundredths of a
// second, so it is not written at the sequence rate: `GIFPlan` picks one delay and the
// sequence frames to show, and only those are rendered. Frames are rendered and quantised on
// every core at once and written strictly in order. The file is written into a staging folder
// and moved to the destination once complete.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

#include "core/export/export_outcome.hpp"
#include "core/export/export_progress_reporter.hpp"
#include "core/export/frame_source.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"

namespace quorvale::GIFExporter {

// The failure texts.
inline constexpr std::string_view cannotCreateText = "cgif can't write GIF files here.";
inline constexpr std::string_view cannotFinishText = "cgif couldn't finish the GIF.";

// Exports the whole timeline of `project` as an animated GIF at `destination`, at the
// sequence size scaled by `settings.scale`, with the frame-rate limit and number of plays of
// `settings.gif` (`loopCount` 0 plays for ever, n ≥ 1 plays n times). Frames come from a source
// that `frames` makes for the project and output size. Blocks until the file is at the
// destination; `progress` is called on this thread at most 15 times a second and once at the
// end. Requesting `stop` ends the export as cancelled before the next frame.
//
// Fails with `emptyTimeline` when there is nothing to export, `cannotCreateOutput` when the
// staging folder or the GIF can't be made (before any frame is rendered) or the finished file
// can't be put at the destination, `writerFailed` when a frame can't be made or the GIF
// can't be written. On every failure and on cancellation nothing is left behind: no staging
// folder, no partial file, and a file already at the destination is unchanged.
ExportOutcome exportProject(const Project& project, const ExportSettings& settings,
                            const std::filesystem::path& destination,
                            const FrameSourceMaker& frames,
                            const std::optional<std::filesystem::path>& temporaryDirectory = {},
                            const ExportProgressCallback& progress = {}, std::stop_token stop = {});

}  // namespace quorvale::GIFExporter
