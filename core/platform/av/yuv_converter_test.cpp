#include "core/platform/av/yuv_converter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace quorvale {
namespace {

struct Colour {
  std::uint8_t r, g, b;
};

// A solid RGBA picture.
std::vector<std::uint8_t> solid(int width, int height, Colour c) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    pixels.insert(pixels.end(), {c.r, c.g, c.b, 255});
  }
  return pixels;
}

// The BT.709 limited-range code values of a colour at `bits` per sample.
struct YCbCr {
  double y, cb, cr;
};
YCbCr bt709(Colour c, int bits) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double scale = std::pow(2.0, bits - 8);
  return {(16 + 219 * y) * scale, (128 + 224 * (b - y) / 1.8556) * scale,
          (128 + 224 * (r - y) / 1.5748) * scale};
}

double sample(const AVFrame& frame, int plane, int x, int y) {
  const std::uint8_t* row =
      frame.data[plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[plane];
  if (frame.format == AV_PIX_FMT_YUV420P) return row[x];
  return row[2 * x] | (row[2 * x + 1] << 8);  // 10 bits, little-endian
}

TEST(YUVConverter, WritesBT709LimitedRangeInEveryLayout) {
  struct Layout {
    AVPixelFormat format;
    int bits;
    int chromaShiftX;
    int chromaShiftY;
  };
  const Layout layouts[] = {{AV_PIX_FMT_YUV420P, 8, 1, 1},
                            {AV_PIX_FMT_YUV422P10LE, 10, 1, 0},
                            {AV_PIX_FMT_YUV444P10LE, 10, 0, 0}};
  // Red, green and blue tell the BT.709 matrix from the BT.601 one by tens of code values;
  // white and black show the limited range.
  const Colour colours[] = {{255, 0, 0},     {0, 255, 0}, {0, 0, 255},
                            {255, 255, 255}, {0, 0, 0},   {200, 120, 40}};
  // Threaded, every band of the frame is converted with the same matrix and range.
  constexpr int width = 16, height = 32;
  for (const int threads : {1, 4})
    for (const Layout& layout : layouts) {
      auto converter = YUVConverter::make(width, height, layout.format, threads);
      ASSERT_TRUE(converter.has_value()) << converter.error();
      for (const Colour& c : colours) {
        const auto pixels = solid(width, height, c);
        auto frame = converter->convert({pixels.data(), width * 4u, width, height});
        ASSERT_TRUE(frame.has_value()) << frame.error();
        const AVFrame& f = **frame;
        EXPECT_EQ(f.format, layout.format);
        EXPECT_EQ(f.colorspace, AVCOL_SPC_BT709);
        EXPECT_EQ(f.color_primaries, AVCOL_PRI_BT709);
        EXPECT_EQ(f.color_trc, AVCOL_TRC_BT709);
        EXPECT_EQ(f.color_range, AVCOL_RANGE_MPEG);
        const YCbCr expected = bt709(c, layout.bits);
        const double tolerance = layout.bits == 8 ? 1.0 : 3.0;
        for (const int y : {3, height - 3}) {  // in the first band and in the last
          const int cx = 3 >> layout.chromaShiftX, cy = y >> layout.chromaShiftY;
          EXPECT_NEAR(sample(f, 0, 3, y), expected.y, tolerance) << int(c.r) << "," << int(c.g);
          EXPECT_NEAR(sample(f, 1, cx, cy), expected.cb, tolerance) << int(c.r) << "," << int(c.g);
          EXPECT_NEAR(sample(f, 2, cx, cy), expected.cr, tolerance) << int(c.r) << "," << int(c.g);
        }
      }
    }
}

// Bands converted on threads of their own meet without a seam: a picture with detail in
// every row, at the output's size and scaled to it, comes out as it does on one thread, and a
// sibling converts on as many threads.
TEST(YUVConverter, ConvertsOnSeveralThreadsExactlyAsOnOne) {
  constexpr int width = 48, height = 40;
  const auto picture = [](int w, int h) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x * 5 + y * 3),
                                     static_cast<std::uint8_t>(y * 7 ^ x),
                                     static_cast<std::uint8_t>((x * y) % 251), 255});
    return pixels;
  };
  for (const AVPixelFormat format :
       {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV444P10LE}) {
    auto single = YUVConverter::make(width, height, format, 1);
    auto threaded = YUVConverter::make(width, height, format, 4);
    ASSERT_TRUE(single.has_value() && threaded.has_value());
    YUVConverter sibling = threaded->sibling();
    for (const auto& [w, h] : {std::pair{width, height}, std::pair{70, 52}}) {
      const auto pixels = picture(w, h);
      const RGBAView view{pixels.data(), static_cast<std::size_t>(w) * 4, w, h};
      const auto one = single->convert(view);
      ASSERT_TRUE(one.has_value()) << one.error();
      for (YUVConverter* converter : {&*threaded, &sibling}) {
        const auto many = converter->convert(view);
        ASSERT_TRUE(many.has_value()) << many.error();
        for (int plane = 0; plane < 3; ++plane) {
          // The samples of a row, not the padding after them.
          const bool chroma = plane > 0;
          const int rows = chroma && format == AV_PIX_FMT_YUV420P ? height / 2 : height;
          const int samples = chroma && format != AV_PIX_FMT_YUV444P10LE ? width / 2 : width;
          const int bytes = samples * (format == AV_PIX_FMT_YUV420P ? 1 : 2);
          for (int y = 0; y < rows; ++y)
            ASSERT_EQ(0, std::memcmp((*one)->data[plane] + y * (*one)->linesize[plane],
                                     (*many)->data[plane] + y * (*many)->linesize[plane],
                                     static_cast<std::size_t>(bytes)))
                << "plane " << plane << ", row " << y << ", source " << w << "x" << h;
        }
      }
    }
  }
  EXPECT_FALSE(YUVConverter::make(width, height, AV_PIX_FMT_YUV420P, 0).has_value());
}

TEST(YUVConverter, ScalesASourceOfAnotherSizeAndRefusesAnEmptyOne) {
  auto converter = YUVConverter::make(16, 8, AV_PIX_FMT_YUV420P);
  ASSERT_TRUE(converter.has_value());
  // A padded stride is honoured: the padding is never read as pixels.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(40) * 4 * 20, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = pixels.data() + y * 160 + x * 4;
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  auto frame = converter->convert({pixels.data(), 160, 32, 20});
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ((*frame)->width, 16);
  EXPECT_EQ((*frame)->height, 8);
  EXPECT_NEAR((*frame)->data[0][15], 235, 1);

  EXPECT_FALSE(converter->convert({nullptr, 0, 0, 0}).has_value());
  EXPECT_FALSE(converter->convert({pixels.data(), 8, 32, 20}).has_value());  // stride too short
}

}  // namespace
}  // namespace quorvale
