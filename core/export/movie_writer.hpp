#pragma once

// Writes a whole movie into one file: tracks set up, frames rendered ahead on a worker and
// encoded as they come, the soundtrack fed beside them, the file finished. The video exporter
// runs it inside a staging folder and moves the file into place afterwards.

#include <filesystem>
#include <stop_token>
#include <string_view>

#include "core/export/audio_mix_builder.hpp"
#include "core/export/export_outcome.hpp"
#include "core/export/export_progress_reporter.hpp"
#include "core/export/frame_source.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"

namespace quorvale {

struct MovieJob {
  const Project& project;  // with at least one frame
  const ExportSettings& settings;
  const std::filesystem::path& file;
  std::string_view fileType;  // the muxer: "mp4" or "mov"
  const FrameSourceMaker& makeFrames;
  const AudioMixBuilder::ReadCheck& canRead;
  const ExportProgressCallback& progress;
  std::stop_token stop;
  // What the file is expected to take: refused with `diskFull` before the first frame when
  // its file system has less room (0: not checked).
  std::int64_t expectedBytes = 0;
};

// The result names `job.file` and leaves `fileSize` 0. Every failure, cancellation included,
// leaves whatever was written for the caller to discard.
ExportOutcome writeMovie(const MovieJob& job);

}  // namespace quorvale
