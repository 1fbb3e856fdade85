#pragma once

// The guide frames the program monitor can draw over the picture to keep titles and action
// away from the edges. Guides are shares of the canvas (origin top left, 0...1 on both axes);
// nothing of them is rendered into exported frames.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/geometry.hpp"
#include "core/base/lenient_enum.hpp"

namespace quorvale {

struct SafeAreaGuide {
  enum class Kind : std::uint8_t { action, title, interface };

  Kind kind = Kind::action;
  Rect rect;  // shares of the canvas
  std::string label;

  // The guide mapped into a view's bounds (a NaN or negative bound counts as 0).
  Rect viewRect(const Rect& bounds) const;

  bool operator==(const SafeAreaGuide&) const = default;
};

// Stored as text; reading other text gives no kind.
template <>
struct EnumCases<SafeAreaGuide::Kind> {
  using K = SafeAreaGuide::Kind;
  static constexpr std::array cases{std::pair{K::action, std::string_view{"action"}},
                                    std::pair{K::title, std::string_view{"title"}},
                                    std::pair{K::interface, std::string_view{"interface"}}};
};

namespace SafeAreas {

inline constexpr double actionSize = 0.93;
inline constexpr double titleSize = 0.9;

struct Insets {
  double top = 0.0;
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
};
// Tall canvases keep clear of the controls that apps overlay on the edges, most at the bottom.
inline constexpr Insets interfaceInsets{0.12, 0.06, 0.2, 0.14};
inline constexpr double tallAspect = 2.0 / 3.0;

// Whether the app-interface guide applies: both sides at least 1 and width ÷ height below 2/3.
bool showsInterfaceGuide(std::int64_t width, std::int64_t height);

// Action safe, title safe and, for tall canvases, the app-interface guide, in drawing order.
std::vector<SafeAreaGuide> guides(std::int64_t width, std::int64_t height);

}  // namespace SafeAreas
}  // namespace quorvale
