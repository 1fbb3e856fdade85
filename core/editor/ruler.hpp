#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/base/frame_rate.hpp"

namespace quorvale {

// One tick of the timeline ruler at view x; major ticks carry their frame as timecode.
struct RulerTick {
  std::int64_t frame = 0;
  double x = 0;
  bool isMajor = false;
  std::optional<std::string> label{};

  bool operator==(const RulerTick&) const = default;
};

// The spacing of the ruler: labelled ticks every `majorFrames`, plain ticks every
// `minorFrames` (which divides `majorFrames`).
struct RulerScale {
  // Whole seconds, in multiples of the rounded frame rate, that major steps may take.
  static constexpr std::array<std::int64_t, 16> secondMultiples{
      1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000};

  std::int64_t majorFrames = 1;
  std::int64_t minorFrames = 1;

  // The step lengths a ruler may use, ascending: the divisors of the rounded rate below it,
  // then the whole-second multiples. Built once per rate, safely from any thread.
  static std::span<const std::int64_t> candidateSteps(const FrameRate& frameRate);

  // The shortest major step at least `minMajorSpacing` points wide (else the longest step),
  // and the shortest minor step that divides it into at most `maxSubdivisions` parts of at
  // least `minMinorSpacing` points (else the major step itself). A zoom that is not a positive
  // finite number counts as 1 point per frame.
  static RulerScale choose(const FrameRate& frameRate, double pixelsPerFrame,
                           double minMajorSpacing, double minMinorSpacing,
                           std::int64_t maxSubdivisions);

  bool operator==(const RulerScale&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::RulerTick> {
  std::size_t operator()(const quorvale::RulerTick& t) const noexcept;
};

template <>
struct std::hash<quorvale::RulerScale> {
  std::size_t operator()(const quorvale::RulerScale& s) const noexcept;
};
