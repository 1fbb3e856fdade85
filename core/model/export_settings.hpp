#pragma once

#include <functional>

#include "core/base/clamping.hpp"
#include "core/base/export_formats.hpp"
#include "core/base/json.hpp"
#include "core/base/pixel_size.hpp"
#include "core/model/export_quality.hpp"

namespace quorvale {

// The options of an animated GIF.
struct GIFOptions {
  ClampedDouble<1.0, 50.0> maxFrameRate = 15.0;  // frames per second
  AtLeast<0> loopCount = 0;                      // 0 repeats for ever

  bool operator==(const GIFOptions&) const = default;
};

// What an export of the whole timeline produces. The container and the codec need not agree:
// the exporter and the estimate refuse or warn about a pair that does not.
struct ExportSettings {
  ExportContainer container = ExportContainer::mp4;
  VideoCodec codec = VideoCodec::h264;  // not used for a GIF
  ExportQuality quality = ExportQuality::high();
  ClampedDouble<0.05, 1.0> scale = 1.0;  // share of the sequence size
  bool includeAudio = true;              // not used for a GIF
  GIFOptions gif;

  // A GIF takes any codec (it uses none); a movie container must hold the codec.
  bool containerSupportsCodec() const;
  // The sequence size scaled by `scale`, each side brought to an even pixel count.
  PixelSize outputSize(PixelSize sequenceSize) const;

  bool operator==(const ExportSettings&) const = default;
};

template <>
struct JsonCodec<GIFOptions> {
  static Json encode(const GIFOptions& gif);
  static Decoded<GIFOptions> decode(const Json& json);
};

// Every key takes its default when missing or unreadable; never fails once it is an object.
template <>
struct JsonCodec<ExportSettings> {
  static Json encode(const ExportSettings& settings);
  static Decoded<ExportSettings> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::GIFOptions> {
  std::size_t operator()(const quorvale::GIFOptions& g) const noexcept;
};

template <>
struct std::hash<quorvale::ExportSettings> {
  std::size_t operator()(const quorvale::ExportSettings& s) const noexcept;
};
