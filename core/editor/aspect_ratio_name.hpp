#pragma once

// Names of width-to-height ratios for the sequence inspector and the monitor's banners.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::AspectRatioName {

struct NamedRatio {
  std::string_view name;
  double width;
  double height;

  constexpr double ratio() const { return width / height; }
};

// The named ratios in lookup order: a ratio within the tolerance of an earlier row takes that
// row's name even when a later row is exact.
inline constexpr std::array<NamedRatio, 16> table{{
    {"16:9", 16, 9},
    {"9:16", 9, 16},
    {"4:3", 4, 3},
    {"3:4", 3, 4},
    {"3:2", 3, 2},
    {"2:3", 2, 3},
    {"1:1", 1, 1},
    {"4:5", 4, 5},
    {"5:4", 5, 4},
    {"16:10", 16, 10},
    {"10:16", 10, 16},
    {"21:9", 21, 9},
    {"2:1", 2, 1},
    {"1:2", 1, 2},
    {"1.85:1", 1.85, 1},
    {"2.39:1", 2.39, 1},
}};

// The first row within `tolerance` (a share) of width ÷ height; otherwise the ratio written as
// "r:1" or "1:r" with at most two decimals. A side below 1 gives "—". A NaN or negative
// tolerance matches no row.
std::string name(std::int64_t width, std::int64_t height, double tolerance);

}  // namespace quorvale::AspectRatioName
