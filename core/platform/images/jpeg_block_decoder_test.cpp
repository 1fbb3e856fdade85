#include "core/platform/images/jpeg_block_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <vips/vips8>

#include "core/base/area_average_rows.hpp"
#include "core/base/pixel_size.hpp"
#include "core/platform/images/vips_runtime.hpp"

namespace quorvale {
namespace jpeg_block_decoder_test {

struct Saving {
  const char* name;
  int bands;        // 3 colour, 1 grey, 4 CMYK
  bool subsampled;  // chroma at half resolution both ways
  bool progressive;
};

// A picture with detail in every channel (ramps, rings and grain), so that any difference in
// upsampling, scaling or colour conversion shows in the pixels.
std::vector<std::uint8_t> jpegOf(const Saving& saving, int width, int height) {
  using vips::VImage;
  const VImage xy = VImage::xyz(width, height);
  const VImage x = xy[0];
  const VImage y = xy[1];
  const VImage grain = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 20.0));
  VImage picture = ((x * 3 + y) % 256).bandjoin((y * 5) % 256).bandjoin((x * x + y * y) / 40 % 256);
  picture = (picture + grain - 128).cast(VIPS_FORMAT_UCHAR);
  VipsInterpretation space = VIPS_INTERPRETATION_sRGB;
  if (saving.bands == 1) {
    picture = picture[1];
    space = VIPS_INTERPRETATION_B_W;
  } else if (saving.bands == 4) {
    picture = picture.bandjoin(picture[0]);
    space = VIPS_INTERPRETATION_CMYK;
  }
  picture = picture.copy(VImage::option()->set("interpretation", space));
  VipsBlob* blob = picture.jpegsave_buffer(
      VImage::option()
          ->set("Q", 90)
          ->set("interlace", saving.progressive)
          ->set("subsample_mode",
                saving.subsampled ? VIPS_FOREIGN_SUBSAMPLE_ON : VIPS_FOREIGN_SUBSAMPLE_OFF));
  std::size_t size = 0;
  const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &size));
  std::vector<std::uint8_t> bytes(data, data + size);
  vips_area_unref(reinterpret_cast<VipsArea*>(blob));
  return bytes;
}

// What libvips' own JPEG loader gives at the same shrink, as 8-bit sRGB.
vips::VImage libvipsDecode(const std::vector<std::uint8_t>& bytes, int shrink) {
  vips::VImage loaded = vips::VImage::new_from_buffer(
      bytes.data(), bytes.size(), "", vips::VImage::option()->set("shrink", shrink));
  if (loaded.bands() == 1) loaded = loaded.colourspace(VIPS_INTERPRETATION_sRGB);
  return loaded.copy_memory();
}

class JpegBlockDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vipsIsReady()); }
};

TEST_F(JpegBlockDecoderTest, GivesExactlyTheLibraryLoadersPixelsAtEveryShrink) {
  const Saving savings[] = {
      {"colour 4:4:4", 3, false, false},
      {"colour 4:2:0", 3, true, false},
      {"colour 4:2:0 progressive", 3, true, true},
      {"grey", 1, false, false},
  };
  // Sides that no shrink divides, so the rounded-up last row and column are compared too;
  // at 33 wide the halved rows fill their picture's rows exactly, with no padding to take
  // the decoder's extra column.
  const PixelSize sizes[] = {{203, 157}, {33, 35}};
  for (const PixelSize size : sizes) {
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    for (const Saving& saving : savings) {
      const std::vector<std::uint8_t> bytes = jpegOf(saving, width, height);
      for (const int shrink : {1, 2, 4, 8}) {
        SCOPED_TRACE(std::string(saving.name) + ", " + std::to_string(width) + " wide, shrink " +
                     std::to_string(shrink));
        const auto decoded = decodeJpegBlocks(bytes, shrink, std::int64_t{1} << 29);
        ASSERT_TRUE(decoded.has_value());
        const vips::VImage expected = libvipsDecode(bytes, shrink);
        ASSERT_EQ(decoded->width(), expected.width());
        ASSERT_EQ(decoded->height(), expected.height());
        EXPECT_EQ(decoded->width(), width / shrink);
        const auto* reference = static_cast<const std::uint8_t*>(expected.data());
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y) {
          for (int x = 0; x < expected.width(); ++x) {
            const std::uint8_t* got = decoded->pixel(x, y);
            const std::uint8_t* want =
                reference + (static_cast<std::size_t>(y) * expected.width() + x) * 3;
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || got[3] != 255)
              ++differing;
          }
          // The bytes past the row stay zero.
          const std::uint8_t* row = decoded->row(y);
          for (std::size_t b = static_cast<std::size_t>(decoded->width()) * 4;
               b < decoded->stride(); ++b)
            if (row[b] != 0) ++differing;
        }
        EXPECT_EQ(differing, 0);
      }
    }
  }
}

// Averaged down as they come, the rows give the very pixels of the whole shrunk picture
// averaged afterwards, the decoder's rounded-up last row and column left out alike.
TEST_F(JpegBlockDecoderTest, AveragesTheShrunkRowsDownToTheAskedSizeAsTheyCome) {
  const Saving colour{"colour 4:2:0", 3, true, false};
  const std::vector<std::uint8_t> bytes = jpegOf(colour, 203, 157);
  struct Case {
    int shrink;
    PixelSize size;
  };
  for (const Case& c : {Case{1, {110, 85}}, Case{2, {54, 42}}, Case{2, {101, 78}},
                        Case{8, {25, 19}}, Case{1, {1, 1}}}) {
    SCOPED_TRACE(std::to_string(c.shrink) + " to " + std::to_string(c.size.width));
    const auto whole = decodeJpegBlocks(bytes, c.shrink, std::int64_t{1} << 29);
    ASSERT_TRUE(whole.has_value());
    PixelImage expected = PixelImage::allocateUninitialized(
        static_cast<std::int32_t>(c.size.width), static_cast<std::int32_t>(c.size.height));
    AreaAverageStream stream(whole->width(), whole->height(), expected);
    for (std::int32_t y = 0; y < whole->height(); ++y) {
      std::memcpy(stream.nextRow(), whole->row(y), static_cast<std::size_t>(whole->width()) * 4);
      stream.rowDone();
    }
    const auto averaged = decodeJpegBlocks(bytes, c.shrink, std::int64_t{1} << 29, c.size);
    ASSERT_TRUE(averaged.has_value());
    EXPECT_EQ(*averaged, expected);
  }
  // Larger than the shrunk picture, or empty: not this decoder's to make.
  for (const PixelSize size : {PixelSize{102, 78}, PixelSize{101, 79}, PixelSize{0, 40}})
    EXPECT_FALSE(decodeJpegBlocks(bytes, 2, std::int64_t{1} << 29, size).has_value());
}

TEST_F(JpegBlockDecoderTest, LeavesEverythingButACleanPlainDecodeToTheGeneralRoad) {
  const std::vector<std::uint8_t> colour = jpegOf({"colour", 3, true, false}, 64, 48);
  const std::int64_t limit = std::int64_t{1} << 29;

  // Cut short: libjpeg only warns and pads with grey, which must not pass for the photo.
  std::vector<std::uint8_t> cut(colour.begin(), colour.begin() + colour.size() * 2 / 3);
  EXPECT_FALSE(decodeJpegBlocks(cut, 1, limit).has_value());
  // Stray bytes between two markers are another warning.
  std::vector<std::uint8_t> stray = colour;
  for (std::size_t i = 2; i + 1 < stray.size(); ++i) {
    if (stray[i] == 0xFF && stray[i + 1] == 0xDA) {  // the start of the picture data
      stray.insert(stray.begin() + static_cast<std::ptrdiff_t>(i), {0x12, 0x34});
      break;
    }
  }
  ASSERT_EQ(stray.size(), colour.size() + 2);
  EXPECT_FALSE(decodeJpegBlocks(stray, 1, limit).has_value());
  // Not a JPEG at all, and nothing.
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
  EXPECT_FALSE(decodeJpegBlocks(text, 1, limit).has_value());
  EXPECT_FALSE(decodeJpegBlocks({}, 1, limit).has_value());
  // Four components need a conversion only the general road makes.
  EXPECT_FALSE(decodeJpegBlocks(jpegOf({"cmyk", 4, false, false}, 64, 48), 1, limit).has_value());
  // Shrinks the decoder does not make while decoding.
  EXPECT_FALSE(decodeJpegBlocks(colour, 3, limit).has_value());
  EXPECT_FALSE(decodeJpegBlocks(colour, 16, limit).has_value());
  // The pixel limit counts the picture after the shrink.
  EXPECT_FALSE(decodeJpegBlocks(colour, 1, 64 * 48 - 1).has_value());
  EXPECT_TRUE(decodeJpegBlocks(colour, 1, 64 * 48).has_value());
  EXPECT_TRUE(decodeJpegBlocks(colour, 2, 32 * 24).has_value());
  // A picture smaller than the shrink has no whole pixel left.
  EXPECT_FALSE(decodeJpegBlocks(jpegOf({"tiny", 3, false, false}, 7, 7), 8, limit).has_value());
}

// A photo decodes into pages of its own, in memory only as its rows come, whether whole or
// averaged: never into a dropped picture's pages, which would be in memory whole from the
// start of the decode.
TEST_F(JpegBlockDecoderTest, DecodesIntoPagesOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under the address checker every picture comes from the general allocator";
#else
  const std::vector<std::uint8_t> bytes = jpegOf({"colour 4:2:0", 3, true, false}, 1001, 400);
  for (const std::optional<PixelSize> size :
       {std::optional<PixelSize>(), std::optional<PixelSize>(PixelSize{900, 380})}) {
    SCOPED_TRACE(size ? "averaged" : "whole");
    const PixelSize made = size.value_or(PixelSize{1001, 400});
    PixelImage::releaseKeptMemory();
    (void)PixelImage::allocateUninitialized(static_cast<std::int32_t>(made.width),
                                            static_cast<std::int32_t>(made.height));
    const std::int64_t kept = PixelImage::bytesKeptForReuse();
    ASSERT_GT(kept, 0);
    {
      const auto decoded = decodeJpegBlocks(bytes, 1, std::int64_t{1} << 29, size);
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(PixelImage::bytesKeptForReuse(), kept);
    }
    EXPECT_EQ(PixelImage::bytesKeptForReuse(), kept);
  }
  PixelImage::releaseKeptMemory();
#endif
}

}  // namespace jpeg_block_decoder_test
}  // namespace quorvale
