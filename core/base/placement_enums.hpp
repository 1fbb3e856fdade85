/*
 * Ties each enumeration to its texts and a fallback through an EnumCases specialization, and gives
 * titles and frame anchors as constexpr functions. unitX and unitY split one grid cell into its
 * column and row, so placing an overlay takes both. A new enumerator has to be added to its cases
 * table and to the switches over its type, since these are separate lists.
 */
#pragma once

// How a photo is fitted to the canvas, where an overlay sits, and a direction of travel.

#include <array>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale {

enum class FitMode { fit, fill, stretch };

// One cell of the 3 × 3 overlay grid.
enum class OverlayPosition {
  // Listed row by row from the top, left to right within a row.
  topLeft,
  top,
  topRight,
  left,
  center,
  right,
  bottomLeft,
  bottom,
  bottomRight
};

enum class Direction { left, right, up, down };

template <>
struct EnumCases<FitMode> {
  // The array's element type is deduced from the pairs, so each name is wrapped in string_view;
  // bare literals would make it an array of const char* pairs.
  static constexpr std::array cases{std::pair{FitMode::fit, std::string_view{"fit"}},
                                    std::pair{FitMode::fill, std::string_view{"fill"}},
                                    std::pair{FitMode::stretch, std::string_view{"stretch"}}};
  static constexpr FitMode fallback = FitMode::fit;
};

template <>
struct EnumCases<OverlayPosition> {
  using P = OverlayPosition;
  static constexpr std::array cases{std::pair{P::topLeft, std::string_view{"topLeft"}},
                                    std::pair{P::top, std::string_view{"top"}},
                                    std::pair{P::topRight, std::string_view{"topRight"}},
                                    std::pair{P::left, std::string_view{"left"}},
                                    std::pair{P::center, std::string_view{"center"}},
                                    std::pair{P::right, std::string_view{"right"}},
                                    std::pair{P::bottomLeft, std::string_view{"bottomLeft"}},
                                    std::pair{P::bottom, std::string_view{"bottom"}},
                                    std::pair{P::bottomRight, std::string_view{"bottomRight"}}};
  // Unlike the other two enumerations, this one does not fall back to its first enumerator.
  static constexpr OverlayPosition fallback = OverlayPosition::bottom;
};

template <>
struct EnumCases<Direction> {
  static constexpr std::array cases{std::pair{Direction::left, std::string_view{"left"}},
                                    std::pair{Direction::right, std::string_view{"right"}},
                                    std::pair{Direction::up, std::string_view{"up"}},
                                    std::pair{Direction::down, std::string_view{"down"}}};
  static constexpr Direction fallback = Direction::left;
};

// The switch has no default, so a compiler that checks switches can point out an enumerator
// without a title. The empty text after it is reached only by a value outside the enumeration.
constexpr std::string_view title(FitMode mode) {
  switch (mode) {
    case FitMode::fit:
      return "Fit";
    case FitMode::fill:
      return "Fill";
    case FitMode::stretch:
      return "Stretch";
  }
  return {};
}

// The anchor of a grid cell as fractions of the frame: from the left edge, and from the top.
constexpr double unitX(OverlayPosition p) {
  // Cells are grouped by column. Together with unitY, topRight is (1, 0) and bottom is (0.5, 1).
  switch (p) {
    case OverlayPosition::topLeft:
    case OverlayPosition::left:
    case OverlayPosition::bottomLeft:
      return 0.0;
    case OverlayPosition::top:
    case OverlayPosition::center:
    case OverlayPosition::bottom:
      return 0.5;
    case OverlayPosition::topRight:
    case OverlayPosition::right:
    case OverlayPosition::bottomRight:
      return 1.0;
  }
  return 0.5;
}

constexpr double unitY(OverlayPosition p) {
  // Cells are grouped by row here, and values grow downwards.
  switch (p) {
    case OverlayPosition::topLeft:
    case OverlayPosition::top:
    case OverlayPosition::topRight:
      return 0.0;
    case OverlayPosition::left:
    case OverlayPosition::center:
    case OverlayPosition::right:
      return 0.5;
    case OverlayPosition::bottomLeft:
    case OverlayPosition::bottom:
    case OverlayPosition::bottomRight:
      return 1.0;
  }
  return 0.5;
}

}  // namespace quorvale
