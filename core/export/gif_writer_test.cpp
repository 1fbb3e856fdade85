/*
 * Writes small GIFs into a scratch folder and reads them back through the fixtures, so the checks
 * rest on what the file holds rather than on the writer's state. One test takes plain, partly
 * changed, repeated and translucent frames from `create` to `finish`, then compares colours,
 * delays and stored rectangles. The other goes through refusals: by `create`, by a writer that has
 * no frame yet, and by one already finished.
 */
#include "core/export/gif_writer.hpp"

#include <gtest/gtest.h>

#include "core/export/export_test_support.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace gif_writer_test {

using fixtures::Colour;
using fixtures::solidPicture;

constexpr Colour red{220, 20, 30};
constexpr Colour blue{10, 40, 230};
constexpr Colour green{30, 200, 60};

// Nothing is clipped, so the square must lie wholly inside the picture. With alpha 255 the colours
// need no premultiplying.
void paintSquare(PixelImage& picture, int x0, int y0, int side, Colour colour) {
  for (int y = y0; y < y0 + side; ++y)
    for (int x = x0; x < x0 + side; ++x) {
      std::uint8_t* p = picture.row(y) + x * PixelImage::bytesPerPixel;
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
      p[3] = 255;
    }
}

// Each frame has its own palette and only the changed rectangle is stored; a reader that
// composes the frames must still see every frame whole, in its own colours.
TEST(GIFWriterTest, FramesReadBackWholeThroughChangingPalettes) {
  fixtures::ScratchFolder folder;
  const auto file = folder / "a.gif";
  const PixelSize size{24, 16};
  auto writer = GIFWriter::create(file, size, 5, 0);
  ASSERT_TRUE(writer.has_value());

  PixelImage withSquare = solidPicture(size, red);
  paintSquare(withSquare, 4, 4, 6, blue);
  // Half-transparent green, premultiplied: drawn over black it is half as bright.
  const PixelImage translucent = solidPicture(size, {15, 100, 30}, 128);

  ASSERT_TRUE(writer->addFrame(solidPicture(size, red)).has_value());  // one colour
  ASSERT_TRUE(writer->addFrame(withSquare).has_value());               // only the square changes
  ASSERT_TRUE(writer->repeatLastFrame().has_value());
  ASSERT_TRUE(writer->addFrame(solidPicture(size, green)).has_value());
  ASSERT_TRUE(writer->addFrame(translucent).has_value());
  ASSERT_TRUE(writer->finish().has_value());

  const fixtures::DecodedFrames frames = fixtures::decodeFrames(file);
  ASSERT_EQ(frames.count, 5);
  // The square covers 4 to 9 both ways, so 6,6 lies inside it and the other points outside. Frame
  // 3 at 6,6 shows that no blue is left behind.
  const struct {
    std::int64_t frame;
    int x, y;
    Colour expected;
  } probes[] = {
      {0, 0, 0, red},           {0, 20, 12, red},           {1, 6, 6, blue},
      {1, 0, 0, red},           {1, 20, 12, red},           {2, 6, 6, blue},
      {2, 20, 12, red},         {3, 6, 6, green},           {3, 0, 0, green},
      {4, 6, 6, {15, 100, 30}}, {4, 20, 12, {15, 100, 30}},
  };
  for (const auto& probe : probes) {
    const Colour seen = frames.colourAt(probe.frame, probe.x, probe.y);
    // The tolerance of 3 allows for small shifts from reducing the colours to a palette.
    EXPECT_TRUE(fixtures::near(seen, probe.expected, 3))
        << "frame " << probe.frame << " at " << probe.x << "," << probe.y << ": " << int(seen.r)
        << " " << int(seen.g) << " " << int(seen.b);
  }
  const fixtures::GIFInfo info = fixtures::gifsicleInfo(file);
  EXPECT_EQ(info.delays, std::vector<std::int64_t>(5, 5));
  // The path under test: the second frame stores the square alone, the repeat almost nothing.
  ASSERT_EQ(info.imageSizes.size(), 5u);
  EXPECT_EQ(info.imageSizes[1], "6x6");
  // An unchanged frame still needs an image to carry its delay, so a single pixel is kept.
  EXPECT_EQ(info.imageSizes[2], "1x1");
}

TEST(GIFWriterTest, RefusesWhatItCannotWrite) {
  fixtures::ScratchFolder folder;
  const PixelSize size{8, 8};

  EXPECT_EQ(GIFWriter::create(folder / "missing" / "a.gif", size, 5, 0).error(),
            GIFWriter::Failure::output);
  // One more than `maximumSide`.
  EXPECT_EQ(GIFWriter::create(folder / "a.gif", {65536, 8}, 5, 0).error(),
            GIFWriter::Failure::output);
  EXPECT_EQ(GIFWriter::create(folder / "a.gif", {0, 8}, 5, 0).error(), GIFWriter::Failure::output);

  auto writer = GIFWriter::create(folder / "a.gif", size, 5, 0);
  ASSERT_TRUE(writer.has_value());
  // This has to come before the first accepted frame, while there is nothing to repeat.
  EXPECT_EQ(writer->repeatLastFrame().error(), GIFWriter::Failure::frameImage);
  EXPECT_EQ(writer->addFrame(PixelImage()).error(), GIFWriter::Failure::frameImage);
  EXPECT_EQ(writer->addFrame(solidPicture({8, 9}, red)).error(), GIFWriter::Failure::frameImage);
  // The refusals above must leave the writer usable.
  ASSERT_TRUE(writer->addFrame(solidPicture(size, red)).has_value());
  ASSERT_TRUE(writer->finish().has_value());
  // The picture itself is fine here, so the failure is `output`, not `frameImage`.
  EXPECT_EQ(writer->addFrame(solidPicture(size, red)).error(), GIFWriter::Failure::output);
  // A count of one shows that no refused frame reached the file.
  EXPECT_EQ(fixtures::gifsicleInfo(folder / "a.gif").images, 1);
}

}  // namespace gif_writer_test
}  // namespace quorvale
