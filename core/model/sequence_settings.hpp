#pragma once

#include <cstdint>
#include <functional>

#include "core/base/clamping.hpp"
#include "core/base/frame_rate.hpp"
#include "core/base/json.hpp"
#include "core/base/pixel_size.hpp"
#include "core/base/placement_enums.hpp"
#include "core/model/background.hpp"
#include "core/model/canvas_side.hpp"
#include "core/model/motion.hpp"
#include "core/model/transition.hpp"

namespace quorvale {

// The canvas every frame is drawn on, the rate every timeline position is counted in, the
// defaults new clips take, the background and the fades of the whole sequence. Each member
// keeps its range however it is set, so readers never re-check. Default-constructed, it is the
// settings of a project whose file holds none: 1920 × 1080 at 30 fps.
struct SequenceSettings {
  static constexpr std::int64_t minimumSide = CanvasSide::minimum;
  static constexpr std::int64_t maximumSide = CanvasSide::maximum;

  CanvasSide width = 1920;
  CanvasSide height = 1080;
  FrameRate frameRate{};
  AtLeast<1> defaultClipFrames = 30;
  FitMode defaultFit = FitMode::fit;
  Background background = Background::black();
  Transition defaultTransition{};  // what new clips carry when autoTransition is on
  bool autoTransition = false;
  MotionStyle autoMotion = MotionStyle::none;
  ClampedDouble<0.0, 1.0> autoMotionAmount = 0.4;
  AtLeast<0> fadeInFrames = 0;
  AtLeast<0> fadeOutFrames = 0;

  // The canvas side rule: even, within 16...8192.
  static constexpr std::int64_t clampedSide(std::int64_t side) { return CanvasSide::clamp(side); }

  PixelSize size() const { return PixelSize{width.value(), height.value()}; }
  // Both sides through the side rule.
  void setSize(PixelSize size) {
    width = size.width;
    height = size.height;
  }

  bool operator==(const SequenceSettings&) const = default;
};

// Every key may be missing or unreadable and takes its default; a JSON object never fails.
// All twelve keys are written.
template <>
struct JsonCodec<SequenceSettings> {
  static Json encode(const SequenceSettings& settings);
  static Decoded<SequenceSettings> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::SequenceSettings> {
  std::size_t operator()(const quorvale::SequenceSettings& s) const noexcept;
};
