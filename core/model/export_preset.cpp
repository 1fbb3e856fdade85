#include "core/model/export_preset.hpp"

#include <algorithm>
#include <cstddef>

namespace quorvale {
namespace {

constexpr std::size_t presetCount = EnumCases<ExportPreset>::cases.size();

ExportSettings make(ExportContainer container, VideoCodec codec, ExportQuality quality,
                    double scale, bool includeAudio) {
  ExportSettings s;
  s.container = container;
  s.codec = codec;
  s.quality = quality;
  s.scale = scale;
  s.includeAudio = includeAudio;
  s.gif = GIFOptions{15.0, 0};  // 0 loops for ever
  return s;
}

// In case order.
const std::array<ExportSettings, presetCount>& table() {
  using C = ExportContainer;
  using V = VideoCodec;
  static const std::array<ExportSettings, presetCount> presets{
      make(C::mp4, V::h264, ExportQuality::medium(), 1.0, true),
      make(C::mp4, V::h264, ExportQuality::high(), 1.0, true),
      make(C::mp4, V::hevc, ExportQuality::low(), 1.0, true),
      make(C::mov, V::proRes422, ExportQuality::high(), 1.0, true),
      make(C::mov, V::proRes4444, ExportQuality::high(), 1.0, true),
      make(C::gif, V::h264, ExportQuality::medium(), 0.5, false),
  };
  return presets;
}

bool amountsTo(const ExportSettings& s, ExportPreset preset) {
  const ExportSettings& p = settings(preset);
  if (s.container != p.container || s.scale.value() != p.scale.value()) return false;
  if (preset == ExportPreset::animatedGIF) return true;
  if (s.codec != p.codec) return false;
  // ProRes keeps a constant quality of its own, so the level does not tell presets apart; the
  // bit-rate presets name a fixed level, which a custom rate never is.
  if (usesBitRate(p.codec)) return s.quality == p.quality;
  return true;
}

}  // namespace

const ExportSettings& settings(ExportPreset preset) {
  const auto index = static_cast<std::size_t>(preset);
  return table()[index < presetCount ? index : 0];
}

std::optional<ExportPreset> matchingExportPreset(const ExportSettings& s) {
  for (ExportPreset preset : allCases<ExportPreset>())
    if (amountsTo(s, preset)) return preset;
  return std::nullopt;
}

}  // namespace quorvale
