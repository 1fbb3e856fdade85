#pragma once

// Interface sizes at a text scale: a length L given for the small text size becomes round(L·s)
// whole points and a font size F the nearest half point, round(2·F·s)/2, halves away from zero.
// Hairlines, corner radii and other fixed details are not passed through here.

#include <cmath>

namespace quorvale::app {

struct Sizes {
  double scale = 1.0;

  int length(double points) const { return static_cast<int>(std::round(points * scale)); }
  double font(double points) const { return std::round(2.0 * points * scale) / 2.0; }

  bool operator==(const Sizes&) const = default;
};

}  // namespace quorvale::app
