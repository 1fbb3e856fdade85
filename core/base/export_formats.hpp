#pragma once

// The file formats and video codecs an export can produce, with their display titles and the
// names under which the movie writer's libraries know them.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale {

enum class ExportContainer { mp4, mov, gif };

enum class VideoCodec { h264, hevc, proRes422, proRes4444 };

template <>
struct EnumCases<ExportContainer> {
  static constexpr std::array cases{std::pair{ExportContainer::mp4, std::string_view{"mp4"}},
                                    std::pair{ExportContainer::mov, std::string_view{"mov"}},
                                    std::pair{ExportContainer::gif, std::string_view{"gif"}}};
  static constexpr ExportContainer fallback = ExportContainer::mp4;
};

template <>
struct EnumCases<VideoCodec> {
  static constexpr std::array cases{
      std::pair{VideoCodec::h264, std::string_view{"h264"}},
      std::pair{VideoCodec::hevc, std::string_view{"hevc"}},
      std::pair{VideoCodec::proRes422, std::string_view{"proRes422"}},
      std::pair{VideoCodec::proRes4444, std::string_view{"proRes4444"}}};
  static constexpr VideoCodec fallback = VideoCodec::h264;
};

constexpr std::string_view title(ExportContainer container) {
  switch (container) {
    case ExportContainer::mp4:
      return "MPEG-4 (.mp4)";
    case ExportContainer::mov:
      return "QuickTime (.mov)";
    case ExportContainer::gif:
      return "Animated GIF (.gif)";
  }
  return {};
}

// The muxer that writes a movie container; a GIF has none, its own exporter writes it.
constexpr std::optional<std::string_view> avFileType(ExportContainer container) {
  switch (container) {
    case ExportContainer::mp4:
      return "mp4";
    case ExportContainer::mov:
      return "mov";
    case ExportContainer::gif:
      return std::nullopt;
  }
  return std::nullopt;
}

constexpr std::string_view title(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::h264:
      return "H.264";
    case VideoCodec::hevc:
      return "HEVC (H.265)";
    case VideoCodec::proRes422:
      return "Apple ProRes 422";
    case VideoCodec::proRes4444:
      return "Apple ProRes 4444";
  }
  return {};
}

// The encoder that writes the codec; both ProRes codecs use one encoder with different
// profiles, which the exporter chooses.
constexpr std::string_view avCodecType(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::h264:
      return "libx264";
    case VideoCodec::hevc:
      return "libx265";
    case VideoCodec::proRes422:
    case VideoCodec::proRes4444:
      return "prores_ks";
  }
  return {};
}

// Whether the quality setting (a bit rate) applies; the ProRes codecs keep a constant
// quality of their own.
constexpr bool usesBitRate(VideoCodec codec) {
  return codec == VideoCodec::h264 || codec == VideoCodec::hevc;
}

namespace detail {
inline constexpr std::array<ExportContainer, 2> mp4AndMov{ExportContainer::mp4,
                                                          ExportContainer::mov};
inline constexpr std::array<ExportContainer, 1> movOnly{ExportContainer::mov};
}  // namespace detail

// The containers that can hold the codec, in order of preference.
constexpr std::span<const ExportContainer> containers(VideoCodec codec) {
  if (usesBitRate(codec)) return detail::mp4AndMov;
  return detail::movOnly;
}

}  // namespace quorvale
