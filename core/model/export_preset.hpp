#pragma once

// Ready-made export configurations for the export sheet, and which of them a set of export
// settings amounts to. Never stored in a project.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"
#include "core/model/export_settings.hpp"

namespace quorvale {

enum class ExportPreset {
  matchSequence,
  highQualityH264,
  smallFileHEVC,
  proRes422Master,
  proRes4444,
  animatedGIF
};

// Case names only, no fallback: a preset is never read from a file, so `caseNamed` is the one
// way to make one from text.
template <>
struct EnumCases<ExportPreset> {
  using P = ExportPreset;
  static constexpr std::array cases{
      std::pair{P::matchSequence, std::string_view{"matchSequence"}},
      std::pair{P::highQualityH264, std::string_view{"highQualityH264"}},
      std::pair{P::smallFileHEVC, std::string_view{"smallFileHEVC"}},
      std::pair{P::proRes422Master, std::string_view{"proRes422Master"}},
      std::pair{P::proRes4444, std::string_view{"proRes4444"}},
      std::pair{P::animatedGIF, std::string_view{"animatedGIF"}}};
};

constexpr std::string_view title(ExportPreset preset) {
  switch (preset) {
    case ExportPreset::matchSequence:
      return "Match Sequence";
    case ExportPreset::highQualityH264:
      return "High Quality H.264";
    case ExportPreset::smallFileHEVC:
      return "Small File HEVC";
    case ExportPreset::proRes422Master:
      return "ProRes 422 Master";
    case ExportPreset::proRes4444:
      return "ProRes 4444";
    case ExportPreset::animatedGIF:
      return "Animated GIF";
  }
  return {};
}

// The settings a preset stands for; the export sheet replaces the window's settings by them.
// Built once on first use, safe under concurrent first access. A value outside the
// enumeration (only a cast can make one) gives the first preset's settings.
const ExportSettings& settings(ExportPreset preset);

// The first preset, in case order, that the settings amount to: same container and exact
// scale; for the GIF preset nothing more; otherwise the same codec, and for the H.264 and
// HEVC presets the same named quality level. Audio and GIF options never count.
std::optional<ExportPreset> matchingExportPreset(const ExportSettings& settings);

}  // namespace quorvale
