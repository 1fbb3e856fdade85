#pragma once

// Turns a project into a movie file: every output frame from the same frame recipes the
// monitor uses, encoded as H.264, HEVC, ProRes 422 or ProRes 4444 in an MPEG-4 or QuickTime
// file, with the soundtrack, written into a staging folder and moved to the destination only
// once complete. Animated GIFs go to the GIF exporter from here too.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>

#include "core/export/audio_mix_builder.hpp"
#include "core/export/export_outcome.hpp"
#include "core/export/export_progress_reporter.hpp"
#include "core/export/frame_source.hpp"
#include "core/export/process_activity.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"

namespace quorvale {

class VideoExporter {
 public:
  // What the desktop is told while a movie export keeps it awake.
  static constexpr std::string_view activityReason = "Exporting a Quorvale video";
  // Frames rendered ahead of the encoder.
  static constexpr std::size_t framesAhead = 3;

  // The whole export of an animated GIF: project, settings, destination, the staging parent,
  // progress and stop.
  using GIFExport = std::function<ExportOutcome(
      const Project&, const ExportSettings&, const std::filesystem::path& destination,
      const std::optional<std::filesystem::path>& temporaryDirectory, const ExportProgressCallback&,
      std::stop_token)>;

  struct Setup {
    // Makes each export's frame source (the export's own renderer chain and prefetcher);
    // none: each export a chain of its own, with the export budget.
    FrameSourceMaker frames;
    // Where staging folders are made; none: on the destination's file system.
    std::optional<std::filesystem::path> temporaryDirectory;
    // Keeps the desktop awake while a movie is written; none: nothing is asked.
    std::shared_ptr<ProcessActivity> activity;
    // Exports animated GIFs; none: the GIF exporter, drawing from `frames`.
    GIFExport gif;
    // Whether the soundtrack file may be read; none: the process-wide file access registry.
    AudioMixBuilder::ReadCheck canRead;
  };

  explicit VideoExporter(Setup setup);

  // Exports the whole timeline of `project` to `destination`. Blocks until the file is at the
  // destination; call it off the GUI thread, one export at a time per exporter. `progress` is
  // called on this thread at most 15 times a second and once at the end. Requesting `stop`
  // ends the export as cancelled at the next frame (once the last frame is encoded the file is
  // finished). On every failure and on cancellation nothing is left behind: no staging folder,
  // no partial file, and a file already at the destination is unchanged.
  ExportOutcome exportProject(const Project& project, const ExportSettings& settings,
                              const std::filesystem::path& destination,
                              const ExportProgressCallback& progress = {},
                              std::stop_token stop = {}) const;

  const std::optional<std::filesystem::path>& temporaryDirectory() const {
    return setup_.temporaryDirectory;
  }

 private:
  Setup setup_;
};

}  // namespace quorvale
