#include "app/kit/sizes.hpp"

#include <gtest/gtest.h>

namespace {

using quorvale::app::Sizes;

constexpr Sizes small{1.0}, medium{1.1}, large{1.25};

// Every length of the kit's metric tables, at small, medium and large.
TEST(Sizes, LengthsMatchTheMetricTables) {
  const struct {
    double base;
    int s, m, l;
  } rows[] = {
      {30, 30, 33, 38},      // panel title bar, section header
      {300, 300, 330, 375},  // empty state width
      {22, 22, 24, 28},  // icon button 22, row height, slider, controls, inspector button, cells
      {26, 26, 29, 33},  // bar button height, mini switch width
      {18, 18, 20, 23},  // section text button height, segment height
      {64, 64, 70, 80},  // row label column
      {20, 20, 22, 25},  // number field height
      {56, 56, 62, 70},  // slider field's number field
      {38, 38, 42, 48},  // number field width floor
      {36, 36, 40, 45},  // a narrow number field
      {28, 28, 31, 35},  // toggle width
      {14, 14, 15, 18},  // cell height, mini switch height
      {15, 15, 17, 19},  // swatch diameter
  };
  for (const auto& r : rows) {
    EXPECT_EQ(small.length(r.base), r.s) << r.base;
    EXPECT_EQ(medium.length(r.base), r.m) << r.base;
    EXPECT_EQ(large.length(r.base), r.l) << r.base;
  }
}

TEST(Sizes, FontsMatchTheMetricTablesToTheHalfPoint) {
  const struct {
    double base, s, m, l;
  } rows[] = {
      {28, 28, 31, 35},       {13, 13, 14.5, 16.5},  {12, 12, 13, 15},
      {11, 11, 12, 14},       {8.5, 8.5, 9.5, 10.5}, {11.5, 11.5, 12.5, 14.5},
      {10.5, 10.5, 11.5, 13}, {9.5, 9.5, 10.5, 12},  {10, 10, 11, 12.5},
      {8, 8, 9, 10},          {6.5, 6.5, 7, 8},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(small.font(r.base), r.s) << r.base;
    EXPECT_EQ(medium.font(r.base), r.m) << r.base;
    EXPECT_EQ(large.font(r.base), r.l) << r.base;
  }
}

TEST(Sizes, HalvesRoundAwayFromZero) {
  EXPECT_EQ(Sizes{1.0}.length(32.5), 33);
  EXPECT_EQ(Sizes{1.0}.length(27.5), 28);
  EXPECT_EQ(Sizes{1.0}.length(-2.5), -3);
  EXPECT_EQ(Sizes{1.0}.font(10.25), 10.5);
}

}  // namespace
