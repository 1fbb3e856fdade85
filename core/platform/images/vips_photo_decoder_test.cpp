#include "core/platform/images/vips_photo_decoder.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <vips/vips8>

#include "core/platform/images/cmyk_test_profile.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/photo_file.hpp"

namespace quorvale {
namespace {

using fixtures::ScratchFolder;

// Patches of ink side by side, each `patchSide` square: a red, a green, a blue, a neutral
// grey and a deep shadow, as a press would lay them down.
constexpr int patchSide = 64;
constexpr std::array<std::array<double, 4>, 5> inks{{
    {0, 204, 178, 0},
    {178, 0, 204, 0},
    {204, 153, 0, 0},
    {90, 80, 80, 60},
    {60, 50, 40, 200},
}};

vips::VImage inkPatches() {
  if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
  std::vector<vips::VImage> patches;
  for (const auto& ink : inks) {
    patches.push_back(
        (vips::VImage::black(patchSide, patchSide, vips::VImage::option()->set("bands", 4)) +
         std::vector<double>(ink.begin(), ink.end()))
            .cast(VIPS_FORMAT_UCHAR));
  }
  return vips::VImage::arrayjoin(patches).copy(
      vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
}

vips::VImage withProfile(vips::VImage image, const std::vector<std::uint8_t>& profile) {
  image = image.copy();
  void* copy = g_memdup2(profile.data(), profile.size());
  const VipsCallbackFn release = [](void* data, void*) {
    g_free(data);
    return 0;
  };
  image.set(VIPS_META_ICC_NAME, release, copy, profile.size());
  return image;
}

// What libvips makes of the whole picture through the profile it carries (its CMYK profile
// for one without), at the centre of each patch.
std::vector<std::array<int, 3>> referenceColours(const std::filesystem::path& file) {
  const vips::VImage converted =
      vips::VImage::new_from_file(file.c_str())
          .icc_transform(
              "srgb", vips::VImage::option()->set("embedded", true)->set("input_profile", "cmyk"))
          .cast(VIPS_FORMAT_UCHAR);
  std::vector<std::array<int, 3>> colours;
  for (std::size_t i = 0; i < inks.size(); ++i) {
    const std::vector<double> p =
        converted.getpoint(static_cast<int>(i) * patchSide + patchSide / 2, patchSide / 2);
    colours.push_back({static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])});
  }
  return colours;
}

TEST(VipsPhotoDecoder, InkComesOutThroughItsOwnProfileAtEverySize) {
  ScratchFolder folder;
  const vips::VImage patches = inkPatches();
  const std::vector<std::uint8_t> profile = fixtures::cmykTestProfile();
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
  } files[] = {
      {"profiled.jpg",
       [&](const auto& p) {
         withProfile(patches, profile).jpegsave(p.c_str(), vips::VImage::option()->set("Q", 100));
       }},
      {"untagged.jpg",
       [&](const auto& p) { patches.jpegsave(p.c_str(), vips::VImage::option()->set("Q", 100)); }},
      {"profiled.tif", [&](const auto& p) { withProfile(patches, profile).tiffsave(p.c_str()); }},
      {"untagged.tif", [&](const auto& p) { patches.tiffsave(p.c_str()); }},
  };
  const int width = patchSide * static_cast<int>(inks.size());
  // The whole picture, shrunk on load by 2, 4 and 8, and a size between.
  for (const std::int64_t maxSide : {0, 160, 80, 40, 100}) {
    for (const auto& file : files) {
      SCOPED_TRACE(::testing::Message() << file.name << " at " << maxSide);
      const auto path = folder / file.name;
      file.write(path);
      const auto want = referenceColours(path);
      const auto bytes = readPhotoFile(path);
      ASSERT_TRUE(bytes.has_value());
      const auto decoded = decodePhotoWithVips(*bytes, maxSide);
      ASSERT_TRUE(decoded.has_value());
      const double scale = static_cast<double>(decoded->width()) / width;
      for (std::size_t i = 0; i < inks.size(); ++i) {
        const auto x = static_cast<int>((static_cast<double>(i) + 0.5) * patchSide * scale);
        const auto y = static_cast<int>(0.5 * patchSide * scale);
        const std::uint8_t* p = decoded->pixel(x, y);
        for (int c = 0; c < 3; ++c) {
          EXPECT_LE(std::abs(p[c] - want[i][c]), 2)
              << "patch " << i << ": (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
              << "), want (" << want[i][0] << ", " << want[i][1] << ", " << want[i][2] << ")";
        }
        EXPECT_EQ(p[3], 255);
      }
    }
  }
}

// A plain JPEG asked for a size between the decoder's own shrinks is averaged down by the
// quick road: it comes out at the size, and very nearly in the pixels, that the general road's
// thumbnail gives.
TEST(VipsPhotoDecoder, APlainJpegBetweenTheShrinksComesOutAsTheGeneralRoadGivesIt) {
  ASSERT_TRUE(vipsIsReady());
  const vips::VImage xy = vips::VImage::xyz(600, 401);
  const vips::VImage smooth = (xy[0] / 3).bandjoin(xy[1] / 2).bandjoin((xy[0] + xy[1]) / 5);
  VipsBlob* blob =
      smooth.cast(VIPS_FORMAT_UCHAR)
          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
          .jpegsave_buffer(vips::VImage::option()->set("Q", 95));
  std::size_t size = 0;
  const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &size));
  const std::vector<std::uint8_t> bytes(data, data + size);
  vips_area_unref(reinterpret_cast<VipsArea*>(blob));

  // The general road loads at the largest shrink that still fills the box, then resamples.
  for (const auto& [side, shrink] : {std::pair{450, 1}, {250, 2}, {113, 4}, {60, 8}}) {
    SCOPED_TRACE(side);
    const auto decoded = decodePhotoWithVips(bytes, side);
    ASSERT_TRUE(decoded.has_value());
    const vips::VImage general =
        vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "",
                                      vips::VImage::option()->set("shrink", shrink))
            .thumbnail_image(
                side, vips::VImage::option()->set("height", side)->set("size", VIPS_SIZE_DOWN));
    ASSERT_EQ(decoded->width(), general.width());
    ASSERT_EQ(decoded->height(), general.height());
    const vips::VImage pixels = general.copy_memory();
    const auto* reference = static_cast<const std::uint8_t*>(pixels.data());
    double difference = 0;
    for (int y = 0; y < pixels.height(); ++y)
      for (int x = 0; x < pixels.width(); ++x)
        for (int c = 0; c < 3; ++c)
          difference += std::abs(decoded->pixel(x, y)[c] -
                                 reference[(static_cast<std::size_t>(y) * pixels.width() + x) * 3 +
                                           static_cast<std::size_t>(c)]);
    EXPECT_LT(difference / (3.0 * pixels.width() * pixels.height()), 1.5);
  }
}

// A photo file read as it is decoded gives what its whole bytes give, at every size, and fails
// where they fail: cut short, or not a photo. The head is small, so that the JPEG is decoded
// from the pieces read after it; the PNG takes the general road.
TEST(VipsPhotoDecoder, APhotoFileReadInPiecesDecodesAsItsWholeBytesDo) {
  ASSERT_TRUE(vipsIsReady());
  ScratchFolder folder;
  const vips::VImage xy = vips::VImage::xyz(640, 480);
  const vips::VImage grain = vips::VImage::gaussnoise(640, 480);
  const vips::VImage picture =
      (xy[0] / 3 + grain - 128)
          .bandjoin(xy[1] / 2 + grain - 128)
          .bandjoin((xy[0] + xy[1]) / 5)
          .cast(VIPS_FORMAT_UCHAR)
          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  picture.jpegsave((folder / "plain.jpg").c_str(), vips::VImage::option()->set("Q", 95));
  picture.pngsave((folder / "picture.png").c_str());
  {
    auto bytes = readPhotoFile(folder / "plain.jpg");
    ASSERT_TRUE(bytes.has_value());
    bytes->resize(bytes->size() * 2 / 3);
    std::ofstream(folder / "cut.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    std::ofstream(folder / "text.jpg") << std::string(8000, 'x');
  }
  for (const char* name : {"plain.jpg", "picture.png", "cut.jpg", "text.jpg"}) {
    for (const std::int64_t side : {0, 320, 333}) {
      SCOPED_TRACE(::testing::Message() << name << " at " << side);
      auto bytes = readPhotoFile(folder / name);
      ASSERT_TRUE(bytes.has_value());
      const auto whole = decodePhotoWithVips(*bytes, side);
      auto file = PhotoFile::open(folder / name, 1024);
      ASSERT_TRUE(file.has_value());
      EXPECT_FALSE(file->headIsWhole());
      const auto pieced = decodePhotoWithVips(*file, side);
      ASSERT_EQ(pieced.has_value(), whole.has_value());
      if (whole) {
        EXPECT_EQ(*pieced, *whole);
      } else {
        EXPECT_EQ(pieced.error(), whole.error());
      }
    }
  }
}

}  // namespace
}  // namespace quorvale
