/*
 * Checks two pure helpers without opening an image: cutting a libvips EXIF string back to its
 * value, and turning LibRaw's rotation code back into an EXIF orientation.
 */
#include "core/platform/images/image_header.hpp"

#include <gtest/gtest.h>

#include "core/platform/images/raw_image_header.hpp"

namespace quorvale {
namespace image_header_test {

// In "a (b) c (a (b) c" the 16 characters before the tail split as 7 + 2 + 7 with equal halves, so
// the inner " (" stays.
TEST(ExifFieldValue, DropsTheDescriptionLibvipsAppends) {
  const struct {
    const char* field;
    const char* want;
  } cases[] = {
      {"2021:07:04 18:30:00 (2021:07:04 18:30:00, ASCII, 20 components, 20 bytes)",
       "2021:07:04 18:30:00"},
      {"2021:07:04 (2021:07:04, ASCII, 11 components, 11 bytes)", "2021:07:04"},
      {" (, ASCII, 1 components, 1 bytes)", ""},
      {"a (b) c (a (b) c, ASCII, 8 components, 8 bytes)", "a (b) c"},
      {"x (y, ASCII, 1 component, 1 byte)", "x"},
      {"2021:07:04 18:30:00", "2021:07:04 18:30:00"},
      {"2021:07:04 (see notes)", "2021:07:04 (see notes)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(exifFieldValue(c.field), c.want) << c.field;
}

TEST(RawImageHeader, RotationCodesMapBackToTheirEXIFOrientation) {
  // LibRaw turns EXIF orientation o into its rotation code "50132467"[o & 7].
  constexpr const char* fromEXIF = "50132467";
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Orientation 8 wraps to index 0 and gives 5; the eight digits differ, so each code has one
    // answer.
    const int flip = fromEXIF[orientation & 7] - '0';
    EXPECT_EQ(exifOrientationFromRawFlip(flip), orientation) << "flip " << flip;
  }
}

}  // namespace image_header_test
}  // namespace quorvale
