#include "core/export/still_exporter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>

#include "core/export/export_test_support.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace still_exporter_test {

namespace fs = std::filesystem;
using fixtures::Colour;
using fixtures::projectWithClips;
using fixtures::SourceLog;
using fixtures::syntheticFrames;
using StillExporter::Format;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct ReadBack {
  int width = 0;
  int height = 0;
  int bands = 0;
  std::string loader;
  vips::VImage image;

  std::vector<double> at(int x, int y) const { return image.getpoint(x, y); }
};

ReadBack readBack(const fs::path& file) {
  ReadBack out;
  if (!vipsIsReady()) return out;
  out.image = vips::VImage::new_from_file(fixtures::freshCopy(file).c_str());
  out.width = out.image.width();
  out.height = out.image.height();
  out.bands = out.image.bands();
  out.loader = out.image.get_string("vips-loader");
  return out;
}

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A picture with detail everywhere, so JPEG qualities give different files.
PixelImage gradient(PixelSize size) {
  PixelImage picture = PixelImage::allocate(static_cast<std::int32_t>(size.width),
                                            static_cast<std::int32_t>(size.height));
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      std::uint8_t* p = picture.row(y) + x * PixelImage::bytesPerPixel;
      p[0] = static_cast<std::uint8_t>(x * 9);
      p[1] = static_cast<std::uint8_t>(y * 13);
      p[2] = static_cast<std::uint8_t>((x * y) % 251);
      p[3] = 255;
    }
  return picture;
}

class StillExporterTest : public testing::Test {
 protected:
  fixtures::ScratchFolder folder;
  std::shared_ptr<SourceLog> log = std::make_shared<SourceLog>();
};

TEST_F(StillExporterTest, WritesTheRequestedFormatAtTheScaledSize) {
  struct Case {
    Format format;
    PixelSize sequence;
    double scale;
    PixelSize written;
    const char* loader;
  };
  const Case cases[] = {
      {Format::png, {64, 36}, 1.0, {64, 36}, "pngload"},
      {Format::jpeg, {36, 64}, 1.0, {36, 64}, "jpegload"},
      {Format::png, {64, 36}, 0.5, {32, 18}, "pngload"},
      {Format::png, {64, 36}, 0.0, {4, 2}, "pngload"},  // 5 %, each side even and at least 2
      {Format::jpeg, {64, 36}, nan, {4, 2}, "jpegload"},
      {Format::png, {64, 36}, 2.0, {64, 36}, "pngload"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << rawValue(c.format) << " at scale " << c.scale);
    const fs::path file = folder / (std::string("still.") + std::string(fileExtension(c.format)));
    const auto written = StillExporter::exportFrame(0, projectWithClips({3}, c.sequence), c.format,
                                                    file, syntheticFrames(log), c.scale);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(log->sizes.back(), c.written);
    const ReadBack image = readBack(file);
    EXPECT_EQ(image.width, c.written.width);
    EXPECT_EQ(image.height, c.written.height);
    EXPECT_EQ(image.loader, c.loader);
    EXPECT_EQ(image.bands, 3);
  }
  EXPECT_EQ(entries(folder.path()), 2u);  // no temporary files beside them
}

// A still prints at 72 pixels per inch, and a JPEG's EXIF names its colours sRGB, in the file
// as another program reads it.
TEST_F(StillExporterTest, StillsDeclare72PixelsPerInchAndSRGB) {
  const auto translucent = [](const FrameRecipe&, PixelSize size, std::stop_token) {
    return fixtures::solidPicture(size, {100, 50, 25}, 128);
  };
  struct Case {
    Format format;
    bool opaque;
  };
  for (const Case c : {Case{Format::png, true}, Case{Format::png, false}, Case{Format::jpeg, true},
                       Case{Format::jpeg, false}}) {
    SCOPED_TRACE(testing::Message()
                 << rawValue(c.format) << (c.opaque ? " opaque" : " translucent"));
    const fs::path file = folder / (std::string("dpi.") + std::string(fileExtension(c.format)));
    ASSERT_TRUE(StillExporter::exportFrame(
                    0, projectWithClips({3}, {64, 36}), c.format, file,
                    c.opaque ? syntheticFrames(log) : syntheticFrames(log, translucent), 1.0)
                    .has_value());
    const ReadBack image = readBack(file);
    ASSERT_EQ(image.width, 64);
    // libvips reads the resolution in pixels per millimetre.
    EXPECT_NEAR(image.image.xres() * 25.4, 72.0, 0.05);
    EXPECT_NEAR(image.image.yres() * 25.4, 72.0, 0.05);
    if (c.format == Format::jpeg) {
      ASSERT_NE(image.image.get_typeof("exif-ifd2-ColorSpace"), 0);
      EXPECT_EQ(std::string(image.image.get_string("exif-ifd2-ColorSpace")).rfind("1 (sRGB", 0), 0u)
          << image.image.get_string("exif-ifd2-ColorSpace");
    }
  }
}

// The pixels come out as rendered: an opaque PNG exactly; transparency as straight alpha in
// a PNG, and over black in a JPEG, which has none.
TEST_F(StillExporterTest, WritesThePixelsWithAlphaUnpremultiplied) {
  const auto paint = [](const FrameRecipe&, PixelSize size, std::stop_token) {
    PixelImage picture = fixtures::solidPicture(size, {200, 100, 50});
    for (std::int32_t x = 0; x < picture.width(); ++x) {  // the top row: red at half alpha
      std::uint8_t* p = picture.row(0) + x * PixelImage::bytesPerPixel;
      p[0] = 100;
      p[1] = 0;
      p[2] = 0;
      p[3] = 128;
    }
    return picture;
  };
  const Project project = projectWithClips({3}, {32, 16});
  const fs::path png = folder / "a.png";
  const fs::path jpeg = folder / "a.jpg";
  ASSERT_TRUE(
      StillExporter::exportFrame(0, project, Format::png, png, syntheticFrames(log, paint)));
  ASSERT_TRUE(StillExporter::exportFrame(0, project, Format::jpeg, jpeg,
                                         syntheticFrames(log, paint), 1.0, 1.0));

  const ReadBack p = readBack(png);
  ASSERT_EQ(p.bands, 4);
  EXPECT_EQ(p.at(5, 8), (std::vector<double>{200, 100, 50, 255}));
  EXPECT_EQ(p.at(5, 0), (std::vector<double>{199, 0, 0, 128}));  // 100 × 255 ÷ 128

  const ReadBack j = readBack(jpeg);
  ASSERT_EQ(j.bands, 3);
  EXPECT_NEAR(j.at(5, 12)[0], 200, 4);
  EXPECT_NEAR(j.at(5, 12)[1], 100, 4);
  EXPECT_NEAR(j.at(5, 0)[0], 100, 12);
  EXPECT_NEAR(j.at(5, 0)[1], 0, 12);
}

// The quality is clamped into 0…1 (NaN as 0) before it reaches the encoder.
TEST_F(StillExporterTest, JPEGQualityIsClamped) {
  const auto paint = [](const FrameRecipe&, PixelSize size, std::stop_token) {
    return gradient(size);
  };
  const Project project = projectWithClips({3}, {64, 64});
  const auto bytesAt = [&](double quality) {
    const fs::path file = folder / "q.jpg";
    EXPECT_TRUE(StillExporter::exportFrame(0, project, Format::jpeg, file,
                                           syntheticFrames(log, paint), 1.0, quality));
    return readWholeFile(file).value_or("");
  };
  const std::string best = bytesAt(1.0);
  EXPECT_EQ(bytesAt(1.5), best);
  EXPECT_EQ(bytesAt(nan), bytesAt(0.0));
  EXPECT_EQ(bytesAt(-3.0), bytesAt(0.0));
  EXPECT_LT(bytesAt(0.5).size(), best.size());
  EXPECT_LT(bytesAt(0.0).size(), bytesAt(0.5).size());
}

// The frame is made from the same recipe a movie export uses: frame 0 of a fade-in is black
// (fade 0), and a frame past the end is the empty recipe.
TEST_F(StillExporterTest, RendersTheFramesRecipe) {
  Project project = projectWithClips({10, 10});
  project.sequence.fadeInFrames = 5;
  const fs::path file = folder / "f.png";
  for (const std::int64_t frame : {0, 12, 500, -1}) {
    ASSERT_TRUE(
        StillExporter::exportFrame(frame, project, Format::png, file, syntheticFrames(log)));
    EXPECT_EQ(log->recipes.back(), FrameRecipe::make(frame, project)) << frame;
  }
  EXPECT_DOUBLE_EQ(log->recipes[0].fade, 0.0);
  EXPECT_EQ(log->recipes[1].ownerClipIndex, 1);
  EXPECT_TRUE(std::holds_alternative<FrameRecipe::Empty>(log->recipes[2].content));
}

// Nothing is written in place: when anything fails, the file already at the destination is
// unchanged and nothing else is left in its folder.
TEST_F(StillExporterTest, FailuresLeaveTheOldFileAndNoPartialFile) {
  const fs::path file = folder / "frame.png";
  const std::string old = "the previous still";
  ASSERT_TRUE(writeFileAtomically(file, old).has_value());
  const Project project = projectWithClips({10});

  const auto nothing = [](const FrameRecipe&, PixelSize, std::stop_token) { return PixelImage(); };
  const auto wrongSize = [](const FrameRecipe&, PixelSize size, std::stop_token) {
    return fixtures::solidPicture({size.width + 2, size.height}, {1, 2, 3});
  };
  for (const auto& paint : {fixtures::SyntheticFrameSource::Paint(nothing),
                            fixtures::SyntheticFrameSource::Paint(wrongSize)}) {
    const auto written =
        StillExporter::exportFrame(7, project, Format::png, file, syntheticFrames(log, paint));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), ExportError::writerFailed("Couldn't render frame 7."));
    EXPECT_EQ(readWholeFile(file).value_or(""), old);
    EXPECT_EQ(entries(folder.path()), 1u);
  }

  // No source at all fails the same way.
  EXPECT_EQ(StillExporter::exportFrame(3, project, Format::png, file, FrameSourceMaker()).error(),
            ExportError::writerFailed("Couldn't render frame 3."));

  // A place where no file can be made: a missing folder, or a folder in the file's place.
  const fs::path missing = folder / "missing" / "frame.png";
  EXPECT_EQ(
      StillExporter::exportFrame(0, project, Format::png, missing, syntheticFrames(log)).error(),
      ExportError::cannotCreateOutput(missing.string()));
  const fs::path aFolder = folder / "taken.png";
  fs::create_directory(aFolder);
  EXPECT_EQ(
      StillExporter::exportFrame(0, project, Format::jpeg, aFolder, syntheticFrames(log)).error(),
      ExportError::cannotCreateOutput(aFolder.string()));
  EXPECT_TRUE(fs::is_directory(aFolder));
  EXPECT_EQ(entries(aFolder), 0u);
  EXPECT_EQ(entries(folder.path()), 2u);  // the old still and the folder
  EXPECT_EQ(readWholeFile(file).value_or(""), old);

  // A later export that succeeds replaces the old file whole.
  ASSERT_TRUE(StillExporter::exportFrame(0, project, Format::png, file, syntheticFrames(log)));
  EXPECT_EQ(readBack(file).loader, "pngload");
}

TEST(StillExporterFormatTest, StoredTextsAndExtensions) {
  EXPECT_EQ(allCases<Format>(), (std::array{Format::png, Format::jpeg}));
  EXPECT_EQ(rawValue(Format::jpeg), "jpeg");
  EXPECT_EQ(StillExporter::fileExtension(Format::jpeg), "jpg");
  EXPECT_EQ(StillExporter::fileExtension(Format::png), "png");
  EXPECT_EQ(caseNamed<Format>("png"), Format::png);
  EXPECT_EQ(caseNamed<Format>("jpg"), std::nullopt);
  EXPECT_EQ(caseNamed<Format>("JPEG"), std::nullopt);
}

}  // namespace still_exporter_test
}  // namespace quorvale
