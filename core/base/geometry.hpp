#pragma once

// Points, sizes and rectangles of real numbers for view and guide geometry. View geometry
// uses the top-left origin with y growing downward, so `minY` is the top side.

#include <algorithm>
#include <optional>

#include "core/base/numeric.hpp"

namespace quorvale {

struct Point {
  double x = 0.0;
  double y = 0.0;

  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0.0;
  double height = 0.0;

  // Finite sides of at least 0: what a caller's size is taken as.
  constexpr Size sanitized() const {
    return {std::max(finiteOrZero(width), 0.0), std::max(finiteOrZero(height), 0.0)};
  }

  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  constexpr Rect() = default;
  constexpr Rect(double x_, double y_, double width_, double height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(Point origin, Size size)
      : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

  constexpr Point origin() const { return {x, y}; }
  constexpr Size size() const { return {width, height}; }
  constexpr double minX() const { return x; }
  constexpr double midX() const { return x + width / 2; }
  constexpr double maxX() const { return x + width; }
  constexpr double minY() const { return y; }
  constexpr double midY() const { return y + height / 2; }
  constexpr double maxY() const { return y + height; }

  // Finite coordinates and sides of at least 0: what a caller's rectangle is taken as, so
  // geometry never works from NaN or a negative extent.
  constexpr Rect sanitized() const {
    return {finiteOrZero(x), finiteOrZero(y), std::max(finiteOrZero(width), 0.0),
            std::max(finiteOrZero(height), 0.0)};
  }

  // Moved in by dx on the left and right and by dy on the top and bottom (negative grows it).
  // The result may have a negative side; `intersection` treats such a rectangle as empty.
  constexpr Rect insetBy(double dx, double dy) const {
    return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
  }

  // The common part of two rectangles; nothing when they share no area (touching sides or a
  // side of 0 count as no area).
  constexpr std::optional<Rect> intersection(const Rect& other) const {
    const double left = std::max(minX(), other.minX());
    const double right = std::min(maxX(), other.maxX());
    const double top = std::max(minY(), other.minY());
    const double bottom = std::min(maxY(), other.maxY());
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    return Rect(left, top, right - left, bottom - top);
  }

  bool operator==(const Rect&) const = default;
};

}  // namespace quorvale
