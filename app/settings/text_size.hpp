#pragma once

// The interface's text size. Views scale their text, and the sizes that follow the text (the
// timeline lanes, minimum pane sizes, the kit's controls), by its scale.

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale::app {

enum class TextSize { small, medium, large };

constexpr double scale(TextSize size) {
  switch (size) {
    case TextSize::small:
      return 1.0;
    case TextSize::medium:
      return 1.1;
    case TextSize::large:
      return 1.25;
  }
  return 1.0;
}

constexpr std::string_view title(TextSize size) {
  switch (size) {
    case TextSize::small:
      return "Small";
    case TextSize::medium:
      return "Medium";
    case TextSize::large:
      return "Large";
  }
  return {};
}

// A length given for the small size, in whole points (halves away from zero).
inline double scaledLength(double length, TextSize size) {
  return std::round(length * scale(size));
}

// A font size given for the small size, to the nearest half point (halves away from zero).
inline double scaledFontSize(double points, TextSize size) {
  return std::round(2.0 * points * scale(size)) / 2.0;
}

}  // namespace quorvale::app

template <>
struct quorvale::EnumCases<quorvale::app::TextSize> {
  static constexpr std::array cases{std::pair{app::TextSize::small, std::string_view{"small"}},
                                    std::pair{app::TextSize::medium, std::string_view{"medium"}},
                                    std::pair{app::TextSize::large, std::string_view{"large"}}};
  static constexpr app::TextSize fallback = app::TextSize::medium;
};
