#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "core/base/export_formats.hpp"
#include "core/base/pixel_size.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"

namespace quorvale {

// Something an export may get wrong, told before it starts. Warnings never block an export.
struct ExportWarning {
  // Photos used on the timeline are offline and will export as placeholders.
  struct OfflineMedia {
    std::int64_t count = 0;
    bool operator==(const OfflineMedia&) const = default;
  };
  // H.264 at a frame size above what its encoders take.
  struct H264SizeTooLarge {
    PixelSize size;
    bool operator==(const H264SizeTooLarge&) const = default;
  };
  // The chosen movie container can't hold the codec.
  struct CodecNeedsQuickTime {
    VideoCodec codec = VideoCodec::h264;
    bool operator==(const CodecNeedsQuickTime&) const = default;
  };
  // A GIF of more than 600 frames.
  struct LargeGIF {
    std::int64_t frames = 0;
    bool operator==(const LargeGIF&) const = default;
  };
  // The timeline has no frames.
  struct EmptyTimeline {
    bool operator==(const EmptyTimeline&) const = default;
  };
  // The soundtrack's file is not a regular file the process may read (a pipe, a device, a
  // missing or forbidden file); the reason is the system's.
  struct UnreadableSoundtrack {
    std::string fileName;
    std::string reason;
    bool operator==(const UnreadableSoundtrack&) const = default;
  };

  std::variant<OfflineMedia, H264SizeTooLarge, CodecNeedsQuickTime, LargeGIF, EmptyTimeline,
               UnreadableSoundtrack>
      value = EmptyTimeline{};

  static ExportWarning offlineMedia(std::int64_t count) { return {OfflineMedia{count}}; }
  static ExportWarning h264SizeTooLarge(PixelSize size) { return {H264SizeTooLarge{size}}; }
  static ExportWarning codecNeedsQuickTime(VideoCodec codec) {
    return {CodecNeedsQuickTime{codec}};
  }
  static ExportWarning largeGIF(std::int64_t frames) { return {LargeGIF{frames}}; }
  static ExportWarning emptyTimeline() { return {EmptyTimeline{}}; }
  static ExportWarning unreadableSoundtrack(std::string fileName, std::string reason) {
    return {UnreadableSoundtrack{std::move(fileName), std::move(reason)}};
  }

  template <class Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }

  // The row text of the export sheet.
  std::string message() const;

  // By case and payload.
  bool operator==(const ExportWarning&) const = default;
};

// The warning for a soundtrack the movie would include but whose file can't be read, found
// without opening it; none for a GIF, a movie without audio or a muted soundtrack.
std::optional<ExportWarning> soundtrackWarning(const Project& project,
                                               const ExportSettings& settings);

}  // namespace quorvale

template <>
struct std::hash<quorvale::ExportWarning> {
  std::size_t operator()(const quorvale::ExportWarning& w) const noexcept;
};
