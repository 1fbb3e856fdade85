/*
 * Picks guide frames from a canvas's width and height, holds them as shares of the canvas, and
 * scales one into a view's bounds on request.
 */
#include "core/render/safe_areas.hpp"

namespace quorvale {

Rect SafeAreaGuide::viewRect(const Rect& bounds) const {
  const Rect b = bounds.sanitized();
  return {b.x + b.width * rect.x, b.y + rect.y * b.height, rect.width * b.width,
          rect.height * b.height};
}

namespace SafeAreas {

bool showsInterfaceGuide(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return false;
  // 1080 by 1620 gives the same double as tallAspect, so the strict comparison leaves an exact 2:3
  // canvas out.
  return static_cast<double>(width) / static_cast<double>(height) < tallAspect;
}

std::vector<SafeAreaGuide> guides(std::int64_t width, std::int64_t height) {
  using Kind = SafeAreaGuide::Kind;
  // Half of what the size leaves over centres each frame: 0.93 gives a margin of 0.035 per side.
  std::vector<SafeAreaGuide> out{
      {Kind::action, Rect((1 - actionSize) / 2, (1 - actionSize) / 2, actionSize, actionSize),
       "Action safe"},
      {Kind::title, Rect((1 - titleSize) / 2, (1 - titleSize) / 2, titleSize, titleSize),
       "Title safe"},
  };
  if (showsInterfaceGuide(width, height)) {
    const Insets& i = interfaceInsets;
    out.push_back({Kind::interface, Rect(i.left, i.top, 1 - i.left - i.right, 1 - i.top - i.bottom),
                   "App interface"});
  }
  return out;
}

}  // namespace SafeAreas
}  // namespace quorvale
