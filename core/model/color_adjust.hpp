#pragma once

// A clip's colour adjustment: three numeric changes, then a photo effect.

#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/lenient_enum.hpp"

namespace quorvale {

// A photo effect applied after the numeric adjustments, listed in menu order.
enum class Look { none, mono, noir, sepia, chrome, fade, instant, process, transfer, tonal };

template <>
struct EnumCases<Look> {
  static constexpr std::array cases{std::pair{Look::none, std::string_view{"none"}},
                                    std::pair{Look::mono, std::string_view{"mono"}},
                                    std::pair{Look::noir, std::string_view{"noir"}},
                                    std::pair{Look::sepia, std::string_view{"sepia"}},
                                    std::pair{Look::chrome, std::string_view{"chrome"}},
                                    std::pair{Look::fade, std::string_view{"fade"}},
                                    std::pair{Look::instant, std::string_view{"instant"}},
                                    std::pair{Look::process, std::string_view{"process"}},
                                    std::pair{Look::transfer, std::string_view{"transfer"}},
                                    std::pair{Look::tonal, std::string_view{"tonal"}}};
  static constexpr Look fallback = Look::none;
};

constexpr std::string_view title(Look look) {
  switch (look) {
    case Look::none:
      return "None";
    case Look::mono:
      return "Mono";
    case Look::noir:
      return "Noir";
    case Look::sepia:
      return "Sepia";
    case Look::chrome:
      return "Chrome";
    case Look::fade:
      return "Fade";
    case Look::instant:
      return "Instant";
    case Look::process:
      return "Process";
    case Look::transfer:
      return "Transfer";
    case Look::tonal:
      return "Tonal";
  }
  return {};
}

// Exposure in stops (−3...3); contrast and saturation changes in −1...1, where 0 changes
// nothing and saturation −1 is greyscale. A NaN becomes the lower bound.
struct ColorAdjust {
  ClampedDouble<-3.0, 3.0> exposure = 0.0;
  ClampedDouble<-1.0, 1.0> contrast = 0.0;
  ClampedDouble<-1.0, 1.0> saturation = 0.0;
  Look look = Look::none;

  // The adjustment of a new clip, which changes nothing.
  static constexpr ColorAdjust neutral() { return {}; }

  constexpr bool isIdentity() const {
    return exposure == 0.0 && contrast == 0.0 && saturation == 0.0 && look == Look::none;
  }

  constexpr bool operator==(const ColorAdjust&) const = default;
};

// Missing or malformed keys: the neutral values.
template <>
struct JsonCodec<ColorAdjust> {
  static Json encode(const ColorAdjust& adjust);
  static Decoded<ColorAdjust> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::ColorAdjust> {
  std::size_t operator()(const quorvale::ColorAdjust& a) const noexcept;
};
