#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/base/export_formats.hpp"
#include "core/base/frame_rate.hpp"
#include "core/base/pixel_size.hpp"
#include "core/base/uuid.hpp"
#include "core/export/export_warning.hpp"
#include "core/model/export_quality.hpp"
#include "core/model/project.hpp"

namespace quorvale {

// What an export will produce, from rules of thumb rather than measurement. Every figure is
// finite, and the counts saturate instead of overflowing however long the timeline is.
struct ExportEstimate {
  PixelSize outputSize;
  std::int64_t frameCount = 0;   // movie: the timeline's frames; GIF: the GIF's frames
  double durationSeconds = 0.0;  // movie: the timeline's length; GIF: its playing time
  double videoBitsPerSecond = 0.0;
  double audioBitsPerSecond = 0.0;  // 0 without audio
  std::int64_t estimatedBytes = 0;  // never negative
  bool includesAudio = false;
  std::optional<double> gifFrameRate;  // the GIF's effective rate; absent for movies
  std::vector<ExportWarning> warnings;

  bool operator==(const ExportEstimate&) const = default;
};

namespace ExportEstimator {

// H.264 beyond either side or this many pixels may not encode.
inline constexpr std::int64_t h264MaximumSide = 4096;
inline constexpr std::int64_t h264MaximumPixels = 4096 * 2304;
// GIFs longer than this are worth a warning.
inline constexpr std::int64_t largeGIFFrames = 600;

// The figures and warnings of exporting `project` with `settings`, where `missing` names the
// assets that can't be shown and `unreadable` those among them whose files are in place but
// can't be read; the rest are offline. Pure: nothing is read from disk.
ExportEstimate estimate(const Project& project, const ExportSettings& settings,
                        const std::unordered_set<Uuid>& missing,
                        const std::unordered_set<Uuid>& unreadable = {});

// The average video bit rate the movie exporter asks for: for H.264 and HEVC frames per
// second × pixels × bits per pixel of the quality × the codec's factor, or the custom rate;
// fixed factors for ProRes.
double videoBitsPerSecond(VideoCodec codec, const ExportQuality& quality, std::int64_t width,
                          std::int64_t height, const FrameRate& rate);

// Linear PCM beside ProRes, AAC beside H.264 and HEVC.
double audioBitsPerSecond(VideoCodec codec);

}  // namespace ExportEstimator
}  // namespace quorvale
