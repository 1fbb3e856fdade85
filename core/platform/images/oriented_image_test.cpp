/*
 * Spells small pictures as rows of letters, so a turn or mirror can be checked by reading text.
 * One helper writes each letter into a pixel's red byte, the other reads the red bytes back into
 * strings.
 */
#include "core/platform/images/oriented_image.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale {
namespace {

// A picture whose pixels are told apart by their red value, laid out as rows of letters.
PixelImage pictureOf(const std::vector<std::string>& rows) {
  // The first row sets the width, so `rows` must not be empty and no row may be shorter than the
  // first.
  PixelImage image = PixelImage::allocate(static_cast<std::int32_t>(rows[0].size()),
                                          static_cast<std::int32_t>(rows.size()));
  for (std::int32_t y = 0; y < image.height(); ++y) {
    for (std::int32_t x = 0; x < image.width(); ++x) {
      std::uint8_t* p = image.row(y) + x * 4;
      p[0] =
          static_cast<std::uint8_t>(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
      p[3] = 255;
    }
  }
  return image;
}

std::vector<std::string> rowsOf(const PixelImage& image) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < image.height(); ++y) {
    std::string row;
    for (std::int32_t x = 0; x < image.width(); ++x) row += static_cast<char>(image.pixel(x, y)[0]);
    rows.push_back(row);
  }
  return rows;
}

TEST(OrientedForDisplay, TurnsAndMirrorsAsEachOrientationSays) {
  // Six different letters in unequal sides give each of the eight orientations its own result: for
  // 6, the left column read upwards, "da", becomes the top row.
  const PixelImage stored = pictureOf({"abc", "def"});
  const struct {
    std::int64_t orientation;
    std::vector<std::string> shown;
  } cases[] = {
      {1, {"abc", "def"}},     {2, {"cba", "fed"}},     {3, {"fed", "cba"}},
      {4, {"def", "abc"}},     {5, {"ad", "be", "cf"}}, {6, {"da", "eb", "fc"}},
      {7, {"fc", "eb", "da"}}, {8, {"cf", "be", "ad"}}, {0, {"abc", "def"}},
      {9, {"abc", "def"}},     {-6, {"abc", "def"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rowsOf(orientedForDisplay(stored, c.orientation)), c.shown) << c.orientation;
  }
  EXPECT_TRUE(orientedForDisplay(PixelImage(), 6).empty());
}

}  // namespace
}  // namespace quorvale
