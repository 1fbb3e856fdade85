#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/base/pixel_size.hpp"

namespace quorvale {

// How far a running export has come.
struct ExportProgress {
  std::int64_t framesCompleted = 0;  // output frames written so far (GIF frames for a GIF)
  std::int64_t totalFrames = 0;      // output frames the export will write
  double elapsedSeconds = 0.0;       // since the export's frame pipeline started

  // framesCompleted ÷ totalFrames, 1 for an export of no frames; not clamped otherwise.
  double fraction() const;
  // 0 until some time has passed.
  double framesPerSecond() const;
  // Absent until 5 frames are done and the rate is known ("Estimating time left…").
  std::optional<double> secondsRemaining() const;

  bool operator==(const ExportProgress&) const = default;
};

// What a finished export produced.
struct ExportResult {
  std::filesystem::path url;  // the finished file at the chosen destination
  PixelSize size;             // output frame size
  std::int64_t frameCount = 0;
  double durationSeconds = 0.0;
  std::int64_t fileSize = 0;  // bytes as the file system reports them; 0 when unreadable
  bool hasAudio = false;
  double elapsedSeconds = 0.0;  // how long the export took

  // 0 when no time was measured.
  double framesPerSecond() const;

  bool operator==(const ExportResult&) const = default;
};

}  // namespace quorvale
