#pragma once

// A clip's slow zoom or pan over its length, the curve that shapes its progress, and how new
// clips get motion automatically.

#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/lenient_enum.hpp"

namespace quorvale {

enum class MotionPreset { none, zoomIn, zoomOut, panLeft, panRight, panUp, panDown };

enum class Easing { linear, easeIn, easeOut, easeInOut };

// How new clips get motion: none, through the alternate cycle, or at random among the moving
// presets.
enum class MotionStyle { none, alternate, random };

template <>
struct EnumCases<MotionPreset> {
  using P = MotionPreset;
  static constexpr std::array cases{std::pair{P::none, std::string_view{"none"}},
                                    std::pair{P::zoomIn, std::string_view{"zoomIn"}},
                                    std::pair{P::zoomOut, std::string_view{"zoomOut"}},
                                    std::pair{P::panLeft, std::string_view{"panLeft"}},
                                    std::pair{P::panRight, std::string_view{"panRight"}},
                                    std::pair{P::panUp, std::string_view{"panUp"}},
                                    std::pair{P::panDown, std::string_view{"panDown"}}};
  static constexpr MotionPreset fallback = MotionPreset::none;
};

template <>
struct EnumCases<Easing> {
  static constexpr std::array cases{std::pair{Easing::linear, std::string_view{"linear"}},
                                    std::pair{Easing::easeIn, std::string_view{"easeIn"}},
                                    std::pair{Easing::easeOut, std::string_view{"easeOut"}},
                                    std::pair{Easing::easeInOut, std::string_view{"easeInOut"}}};
  // Not the first case: an unknown curve eases in and out, like a motion without one.
  static constexpr Easing fallback = Easing::easeInOut;
};

template <>
struct EnumCases<MotionStyle> {
  static constexpr std::array cases{
      std::pair{MotionStyle::none, std::string_view{"none"}},
      std::pair{MotionStyle::alternate, std::string_view{"alternate"}},
      std::pair{MotionStyle::random, std::string_view{"random"}}};
  static constexpr MotionStyle fallback = MotionStyle::none;
};

constexpr std::string_view title(MotionPreset preset) {
  switch (preset) {
    case MotionPreset::none:
      return "None";
    case MotionPreset::zoomIn:
      return "Zoom In";
    case MotionPreset::zoomOut:
      return "Zoom Out";
    case MotionPreset::panLeft:
      return "Pan Left";
    case MotionPreset::panRight:
      return "Pan Right";
    case MotionPreset::panUp:
      return "Pan Up";
    case MotionPreset::panDown:
      return "Pan Down";
  }
  return {};
}

// Alternating automatic motion gives the clip at timeline position i entry i mod 4: zoom in,
// zoom out, pan right, pan left.
constexpr std::array<MotionPreset, 4> alternateCycle() {
  return {MotionPreset::zoomIn, MotionPreset::zoomOut, MotionPreset::panRight,
          MotionPreset::panLeft};
}

// Every preset that moves, in case order: what random automatic motion chooses among.
constexpr std::array<MotionPreset, 6> movingPresets() {
  return {MotionPreset::zoomIn,   MotionPreset::zoomOut, MotionPreset::panLeft,
          MotionPreset::panRight, MotionPreset::panUp,   MotionPreset::panDown};
}

// The eased value of a progress t; t is first brought into 0...1 (NaN gives 0).
constexpr double apply(Easing easing, double t) {
  const double x = clamped(t, 0.0, 1.0);
  switch (easing) {
    case Easing::linear:
      return x;
    case Easing::easeIn:
      return x * x;
    case Easing::easeOut:
      return 1.0 - (1.0 - x) * (1.0 - x);
    case Easing::easeInOut:
      return x * x * (3.0 - 2.0 * x);
  }
  return x;
}

// A clip's movement. At amount 1 the photo is enlarged enough to leave room for the movement.
struct Motion {
  MotionPreset preset = MotionPreset::none;
  ClampedDouble<0.0, 1.0> amount = 0.5;
  Easing easing = Easing::easeInOut;

  // The motion of a clip that does not move, and the one a new clip starts from.
  static constexpr Motion none() { return {}; }

  // Only an active motion moves the clip.
  constexpr bool isActive() const { return preset != MotionPreset::none && amount > 0.0; }

  constexpr bool operator==(const Motion&) const = default;
};

// Missing or malformed keys: preset none, amount 0.5, easing easeInOut.
template <>
struct JsonCodec<Motion> {
  static Json encode(const Motion& motion);
  static Decoded<Motion> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Motion> {
  std::size_t operator()(const quorvale::Motion& m) const noexcept;
};
