/*
 * Decodes small pictures written on the spot and checks what `ImageLoader` gives back: size,
 * upright position, pixel format, errors and what is left in the cache. Most tests write a file
 * into a scratch folder, decode it through the fixture's own file access registry, and probe
 * single pixels, since lossy formats rule out comparing whole pictures. The helpers at the top
 * make the pictures; a white quadrant on black shows turns, a flat colour shows colour conversion,
 * and noise makes damage to a file matter. The later tests go through a loader and its cache, and
 * there the order of steps carries the proof: a file is removed, created or granted between two
 * requests.
 */
#include "core/render/image_loader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vips/vips8>

#include "core/media/file_access.hpp"
#include "core/model/media_asset.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/bookmark.hpp"
#include "core/platform/images/image_header.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/raw_test_files.hpp"

namespace quorvale {
namespace {

using fixtures::ScratchFolder;
using fixtures::writeTestImage;

// Names a corner of the decoded picture as it is seen, after any turn, not of the stored one.
enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// A picture whose top-left quadrant is white and the rest black, so that the corner the
// quadrant lands in shows how a decode turned it.
vips::VImage markedPicture(int width, int height) {
  // The check comes before the first libvips call, and the exception fails the test with a clear
  // message instead of letting the operations below run on a library that did not start.
  if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
  // Band 0 of this picture holds each pixel's x and band 1 its y, so the quadrant can be written
  // as a comparison.
  const vips::VImage xy = vips::VImage::xyz(width, height);
  // libvips comparisons give 255 for true and 0 for false, so the mask is already white on black
  // and needs no scaling.
  const vips::VImage mark = (xy[0] < width / 2) & (xy[1] < height / 2);
  return mark.bandjoin(mark).bandjoin(mark).cast(VIPS_FORMAT_UCHAR).copy();
}

// The sides are those of the stored picture; the pixels are written unturned and only the tag asks
// for a turn. Orientation 0 writes no tag.
void writeMarkedJpeg(const std::filesystem::path& path, int width, int height, int orientation) {
  vips::VImage image = markedPicture(width, height);
  if (orientation != 0) image.set(VIPS_META_ORIENTATION, orientation);
  image.jpegsave(path.c_str());
}

// A picture of one colour.
vips::VImage flat(int width, int height, std::vector<double> colour,
                  VipsBandFormat format = VIPS_FORMAT_UCHAR) {
  if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
  // The number of values picks the kind of picture: one for grey, two for grey with alpha, three
  // for RGB, four for RGBA.
  const int bands = static_cast<int>(colour.size());
  // The sum is computed in floating point and cast afterwards, so 16-bit values such as 51400 are
  // not cut off at 255 on the way.
  return (vips::VImage::black(width, height, vips::VImage::option()->set("bands", bands)) + colour)
      .cast(format)
      .copy();
}

// Noise, so that every part of the file carries picture data.
vips::VImage noisePicture(int width, int height) {
  if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
  const vips::VImage noise =
      vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 50))
          .cast(VIPS_FORMAT_UCHAR);
  // The second and third bands are mirrored copies of the first, so the channels differ and the
  // picture is coloured noise, not grey.
  return noise.bandjoin(noise.flip(VIPS_DIRECTION_HORIZONTAL))
      .bandjoin(noise.flip(VIPS_DIRECTION_VERTICAL))
      .copy();
}

std::string fileContent(const std::filesystem::path& path) {
  return readWholeFile(path).value();
}

// The mean of the three colour channels, without alpha. The position is not checked, so it has to
// lie inside the picture.
int brightness(const PixelImage& image, int x, int y) {
  const std::uint8_t* p = image.pixel(x, y);
  return (p[0] + p[1] + p[2]) / 3;
}

// Gives a corner only if exactly one of the four is above 160 and the others are at most 90.
// Readings of 250, 4, 0 and 3 name the first corner; 250, 120, 0 and 3 give nothing, and neither
// does a picture that is dark all over.
std::optional<Corner> brightCorner(const PixelImage& image) {
  // Mirrors the 1 used on the left and at the top: a picture 400 wide is read in columns 1 and
  // 398, one pixel in from the edge on both sides.
  const int right = image.width() - 2;
  const int bottom = image.height() - 2;
  const std::array<std::pair<Corner, int>, 4> corners{
      {{Corner::topLeft, brightness(image, 1, 1)},
       {Corner::topRight, brightness(image, right, 1)},
       {Corner::bottomLeft, brightness(image, 1, bottom)},
       {Corner::bottomRight, brightness(image, right, bottom)}}};
  std::optional<Corner> found;
  for (const auto& [corner, value] : corners) {
    if (value > 160) {
      if (found) return std::nullopt;  // more than one bright corner
      found = corner;
    } else if (value > 90) {
      return std::nullopt;  // neither bright nor dark
    }
  }
  return found;
}

::testing::AssertionResult pixelNear(const PixelImage& image, int x, int y, std::array<int, 4> want,
                                     int tolerance) {
  // Each channel is held to the tolerance on its own, alpha included, and the first that misses it
  // reports the whole pixel. A tolerance of 0 asks for exact values.
  const std::uint8_t* p = image.pixel(x, y);
  for (int c = 0; c < 4; ++c) {
    if (std::abs(p[c] - want[c]) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", "
             << int(p[3]) << "), want (" << want[0] << ", " << want[1] << ", " << want[2] << ", "
             << want[3] << ") within " << tolerance;
    }
  }
  return ::testing::AssertionSuccess();
}

// Files are read outside any sandbox unless a test says otherwise.
class ImageLoaderTest : public ::testing::Test {
 protected:
  // Has to stay declared before `registry`, whose initializer builds a path in this folder;
  // members are initialized in order of declaration.
  ScratchFolder folder;
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};

  // Passes the fixture's registry, so these tests don't depend on the registry of the process.
  ImageLoader::Result decode(const std::filesystem::path& path, std::optional<std::int64_t> max) {
    return ImageLoader::decode(path, max, registry);
  }
};

// Crosses nine orientations with seven size limits. Stored as 400 × 300 with orientation 6 and a
// limit of 200, the picture has to come out 150 wide and 200 high with its white quadrant at the
// top right.
TEST_F(ImageLoaderTest, DecodesUprightAtTheRequestedSize) {
  // The corner that the stored top-left corner shows in, for each EXIF orientation.
  const struct {
    int orientation;
    Corner corner;
  } orientations[] = {
      {0, Corner::topLeft},     {1, Corner::topLeft},     {2, Corner::topRight},
      {3, Corner::bottomRight}, {4, Corner::bottomLeft},  {5, Corner::topLeft},
      {6, Corner::topRight},    {7, Corner::bottomRight}, {8, Corner::bottomLeft},
  };
  // No limit, 0 and a negative limit all mean full size, and 1000 must not enlarge. A limit of 399
  // checks rounding: 300 × 399 / 400 is 299.25, so the shorter side is 299.
  const struct {
    std::optional<std::int64_t> max;
    int longer;
    int shorter;
  } sizes[] = {
      {std::nullopt, 400, 300}, {0, 400, 300},   {-5, 400, 300},   {200, 200, 150},
      {100, 100, 75},           {399, 399, 299}, {1000, 400, 300},
  };
  for (const auto& o : orientations) {
    const auto path = folder / ("o" + std::to_string(o.orientation) + ".jpg");
    writeMarkedJpeg(path, 400, 300, o.orientation);
    // Orientations 5 to 8 include a quarter turn, which swaps the sides.
    const bool turned = o.orientation >= 5;
    for (const auto& s : sizes) {
      SCOPED_TRACE(::testing::Message()
                   << "orientation " << o.orientation << ", max " << s.max.value_or(-1));
      const auto image = decode(path, s.max);
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width(), turned ? s.shorter : s.longer);
      EXPECT_EQ(image->height(), turned ? s.longer : s.shorter);
      EXPECT_EQ(brightCorner(*image), o.corner);
      // JPEG stores no alpha, so the decode has to add an opaque one.
      EXPECT_EQ(image->pixel(1, 1)[3], 255);
    }
  }
}

TEST_F(ImageLoaderTest, ReadsEveryPhotoFormat) {
  for (const char* suffix : {".jpg", ".png", ".webp", ".tif", ".gif", ".heic", ".avif"}) {
    SCOPED_TRACE(suffix);
    const auto path = folder / (std::string("photo") + suffix);
    writeTestImage(path, 64, 48, suffix);
    for (const std::int64_t max : {0, 32}) {
      const auto image = decode(path, max);
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width(), max == 0 ? 64 : 32);
      EXPECT_EQ(image->height(), max == 0 ? 48 : 24);
      // The tolerance leaves room for the lossy formats; the same bound is used for all seven.
      EXPECT_TRUE(pixelNear(*image, 5, 5, {128, 128, 128, 255}, 6));
    }
  }
}

// Each case writes one flat colour in its own encoding and gives the premultiplied pixel it must
// decode to. As the pictures are flat, scaling to half size must not change the result.
TEST_F(ImageLoaderTest, BringsEveryPictureToPremultipliedEightBitSRGB) {
  const vips::VImage colour = flat(40, 30, {200, 100, 50});
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
    std::array<int, 4> want;
    int tolerance;
  } cases[] = {
      {"untagged.png", [&](const auto& p) { colour.pngsave(p.c_str()); }, {200, 100, 50, 255}, 0},
      {"display-p3.png",
       [&](const auto& p) {
         // Writes the P3 numbers for this sRGB colour along with the P3 profile. A decode that
         // ignored the profile would return those other numbers instead of 200, 100, 50.
         colour.icc_transform("p3", vips::VImage::option()->set("input_profile", "srgb"))
             .pngsave(p.c_str());
       },
       {200, 100, 50, 255},
       3},
      {"cmyk.jpg",
       [&](const auto& p) {
         colour.icc_transform("cmyk", vips::VImage::option()->set("input_profile", "srgb"))
             .jpegsave(p.c_str());
       },
       {200, 100, 50, 255},
       10},
      {"rgb16.png",
       [&](const auto& p) {
         // Eight bits map to sixteen by a factor of 257: 200 × 257 = 51400, 100 × 257 = 25700 and
         // 50 × 257 = 12850. The cast changes only the number format, so the 16-bit meaning is set
         // separately.
         flat(40, 30, {51400, 25700, 12850}, VIPS_FORMAT_USHORT)
             .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
             .pngsave(p.c_str());
       },
       {200, 100, 50, 255},
       1},
      {"grey16.png",
       [&](const auto& p) {
         flat(40, 30, {25700}, VIPS_FORMAT_USHORT)
             .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16))
             .pngsave(p.c_str());
       },
       {100, 100, 100, 255},
       1},
      {"grey.jpg",
       [&](const auto& p) { flat(40, 30, {77}).jpegsave(p.c_str()); },
       {77, 77, 77, 255},
       2},
      {"grey-alpha.png",
       [&](const auto& p) {
         // Premultiplied, 77 × 128 / 255 is 38.65. The exact match therefore demands rounding to
         // 39, where cutting off the fraction would give 38.
         flat(40, 30, {77, 128}).pngsave(p.c_str());
       },
       {39, 39, 39, 128},
       0},
      {"rgba.png",
       [&](const auto& p) {
         // Here the products lie just above whole numbers: 200 × 128 / 255 is 100.39, and the
         // other two are 50.2 and 25.1, so rounding gives 100, 50 and 25.
         flat(40, 30, {200, 100, 50, 128}).pngsave(p.c_str());
       },
       {100, 50, 25, 128},
       0},
      {"rgba-opaque.png",
       [&](const auto& p) {
         // Full alpha must leave the colour exactly as it was; a premultiplication that lost one
         // step at 255 would show here.
         flat(40, 30, {200, 101, 50, 255}).pngsave(p.c_str());
       },
       {200, 101, 50, 255},
       0},
      {"transparent.png",
       [&](const auto& p) {
         // With alpha 0 the stored colour has to vanish, since a premultiplied channel can't
         // exceed its alpha.
         flat(40, 30, {200, 100, 50, 0}).pngsave(p.c_str());
       },
       {0, 0, 0, 0},
       0},
      {"rgba16.png",
       [&](const auto& p) {
         // The alpha is 128 × 257 = 32896, so after conversion this is the same pixel as in the
         // 8-bit RGBA case, within one step.
         flat(40, 30, {51400, 25700, 12850, 32896}, VIPS_FORMAT_USHORT)
             .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
             .pngsave(p.c_str());
       },
       {100, 50, 25, 128},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / c.name;
    c.write(path);
    for (const std::int64_t max : {0, 20}) {
      const auto image = decode(path, max);
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width(), max == 0 ? 40 : 20);
      EXPECT_TRUE(pixelNear(*image, image->width() / 2, image->height() / 2, c.want, c.tolerance));
    }
  }
}

TEST_F(ImageLoaderTest, FileNamesAreNeverReadAsOptions) {
  // libvips reads "name.jpg[shrink=8]" as a file with load options when given a file name.
  for (const char* name : {"photo.jpg[shrink=8]", "a[b].jpg", "[autorotate].jpg", "x:y,z ü.jpg",
                           "-dash.jpg", "photo.jpg[fail]", "no extension"}) {
    SCOPED_TRACE(name);
    const auto path = folder / name;
    // Orientation 6 makes the right result unmistakable: 80 × 60 must come out as 60 × 80. Had the
    // name's "[shrink=8]" been obeyed, the sides would be about 8 and 10.
    writeMarkedJpeg(path, 80, 60, 6);
    const auto image = decode(path, std::nullopt);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 60);
    EXPECT_EQ(image->height(), 80);
  }
}

TEST_F(ImageLoaderTest, WhatIsNoPhotoCannotBeOpened) {
  std::filesystem::create_directory(folder / "Folder.jpg");
  ASSERT_EQ(::mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);
  const auto jpeg = folder / "real.jpg";
  writeTestImage(jpeg, 8, 8, ".jpg");
  const auto misnamedRaw = folder / "photo.nef";
  // The copy is a sound JPEG, so its name alone is what makes the decode fail.
  std::filesystem::copy_file(jpeg, misnamedRaw);
  const std::filesystem::path cases[] = {
      folder / "missing.jpg",
      folder / "Folder.jpg",
      folder / "pipe.jpg",  // would block the reader forever if it were opened for reading
      folder.write("empty.jpg", ""),
      folder.write("notes.txt", "just some text\n"),
      folder.write("matrix.jpg", "2 2\n1 2\n3 4\n"),  // a format libvips reads, but no photo
      folder.write("drawing.svg",
                   "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'></svg>"),
      folder.write("fake.dng", "not a raw file"),
      misnamedRaw,  // RAW by its name, so LibRaw's to read
      std::filesystem::path(),
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    const auto start = std::chrono::steady_clock::now();
    const auto image = decode(path, 64);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_FALSE(image.has_value());
    // The error carries the path as it was passed in, and that holds for the empty path too.
    EXPECT_EQ(image.error(), LoadError::cannotOpen(path.string()));
  }
  // The message shows the file's name without its folder, in curly quotes.
  EXPECT_EQ(decode(folder / "notes.txt", 0).error().message(), "Can't open \u201Cnotes.txt\u201D.");
}

TEST_F(ImageLoaderTest, APhotoCutShortFailsAtEverySize) {
  const vips::VImage picture = noisePicture(640, 480);
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
  } formats[] = {
      {"baseline.jpg", [&](const auto& p) { picture.jpegsave(p.c_str()); }},
      {"progressive.jpg",
       [&](const auto& p) {
         // A progressive file stores the whole picture coarsely first and refines it in later
         // scans, so a cut one can still fill every row. It has to fail all the same.
         picture.jpegsave(p.c_str(), vips::VImage::option()->set("interlace", true));
       }},
      {"turned.jpg",  // a quarter turn needs the whole picture before the first row
       [&](const auto& p) {
         // Works on a copy, so that the orientation tag does not end up on the picture the other
         // formats are written from.
         vips::VImage turned = picture.copy();
         turned.set(VIPS_META_ORIENTATION, 6);
         turned.jpegsave(p.c_str());
       }},
      {"photo.png", [&](const auto& p) { picture.pngsave(p.c_str()); }},
      {"photo.webp", [&](const auto& p) { picture.webpsave(p.c_str()); }},
      {"photo.tif", [&](const auto& p) { picture.tiffsave(p.c_str()); }},
      {"photo.heic",
       [&](const auto& p) {
         picture.heifsave(p.c_str(), vips::VImage::option()->set(
                                         "compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
       }},
  };
  for (const auto& format : formats) {
    const auto whole = folder / format.name;
    format.write(whole);
    const std::string bytes = fileContent(whole);
    // Shows that the uncut file decodes, so the failures below come from the cutting alone.
    ASSERT_TRUE(decode(whole, 0).has_value()) << format.name;
    const auto cut = folder / (std::string("cut-") + format.name);
    // Cutting off no more than the end marker leaves the whole picture, which may decode.
    for (std::size_t i = 1; i < 40; ++i) {
      // Multiplies before dividing to keep the steps even: a file of 100000 bytes is cut to 2500,
      // 5000 and so on up to 97500.
      const std::size_t length = bytes.size() * i / 40;
      folder.write(cut.filename().string(), std::string_view(bytes).substr(0, length));
      // Full size, a shrink-on-load size and a small one.
      for (const std::int64_t max : {0, 320, 80}) {
        const auto image = decode(cut, max);
        ASSERT_FALSE(image.has_value())
            << format.name << " cut to " << length << " of " << bytes.size() << ", max " << max;
        // Compares the path only, because a cut inside the header and one inside the picture data
        // may give different kinds of error.
        EXPECT_EQ(image.error().path, cut.string());
      }
    }
  }
}

TEST_F(ImageLoaderTest, DamagedBytesGiveAnErrorOrThePictureNeverACrash) {
  const vips::VImage picture = noisePicture(160, 120);
  const auto jpeg = folder / "photo.jpg";
  const auto png = folder / "photo.png";
  picture.jpegsave(jpeg.c_str());
  picture.pngsave(png.c_str());
  // A fixed seed repeats the same damage on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  for (const auto& original : {jpeg, png}) {
    const std::string bytes = fileContent(original);
    const auto damaged = folder / ("damaged" + original.extension().string());
    for (int round = 0; round < 60; ++round) {
      std::string copy = bytes;
      // Cycles through one to four flips, while the bit that is flipped cycles through all eight:
      // round 5 flips bit 5 at two places. Two flips may hit the same byte and cancel out, which
      // the test allows because a good picture is an accepted outcome.
      const int flips = 1 + round % 4;
      for (int f = 0; f < flips; ++f) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, copy.size() - 1)(random);
        copy[at] = static_cast<char>(copy[at] ^ (1 << (round % 8)));
      }
      folder.write(damaged.filename().string(), copy);
      for (const std::int64_t max : {0, 40}) {
        const auto image = decode(damaged, max);
        if (image.has_value()) {
          // Damage to a size field may leave another picture; it still keeps to the size.
          EXPECT_FALSE(image->empty());
          if (max > 0) {
            EXPECT_LE(std::max(image->width(), image->height()), max);
          }
        } else {
          EXPECT_EQ(image.error().path, damaged.string());
        }
      }
    }
  }
}

TEST_F(ImageLoaderTest, APNGWhosePictureDataIsDamagedFails) {
  // PNG data carries checksums, so damage inside it is always found.
  const auto png = folder / "photo.png";
  noisePicture(160, 120).pngsave(png.c_str());
  const std::string bytes = fileContent(png);
  // Finds the type field of the first picture data chunk; the chunk's data starts four bytes after
  // it.
  const std::size_t data = bytes.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  const auto damaged = folder / "damaged.png";
  // Starts behind the type and the first four data bytes. It stops 20 bytes before the end, clear
  // of the closing IEND chunk (12 bytes) and the 4-byte checksum in front of it.
  for (std::size_t at = data + 8; at < bytes.size() - 20; at += 997) {
    std::string copy = bytes;
    // Flips one bit in a fresh copy. CRC-32 detects any single flipped bit, so each of these files
    // must fail.
    copy[at] = static_cast<char>(copy[at] ^ 0x10);
    folder.write(damaged.filename().string(), copy);
    for (const std::int64_t max : {0, 40}) {
      const auto image = decode(damaged, max);
      ASSERT_FALSE(image.has_value()) << "damaged at " << at << ", max " << max;
      // The header is intact, so the file counts as a photo that can't be decoded, not as one that
      // can't be opened.
      EXPECT_EQ(image.error(), LoadError::cannotDecode(damaged.string()));
    }
  }
}

// The CRC-32 of PNG chunks.
std::uint32_t crc32(std::string_view bytes) {
  // Starting from all ones and inverting the result at the end are both part of the checksum as
  // PNG defines it.
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    // Plain `char` may be signed; without the cast, a byte of 0x80 or more would be sign-extended
    // and disturb the upper 24 bits.
    crc ^= static_cast<std::uint8_t>(c);
    // Handles one bit per step. `0u - (crc & 1u)` is all ones if the lowest bit is set and zero
    // otherwise, so the polynomial is mixed in without a branch: a `crc` of 1 becomes 0xEDB88320,
    // a `crc` of 2 becomes 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Lays out a chunk as length, type, data and checksum. The length counts the data alone, while the
// checksum covers type and data, so a chunk without data takes 12 bytes.
std::string pngChunk(std::string_view type, std::string_view data) {
  // PNG numbers are big-endian: 60000, or 0xEA60, becomes the bytes 00 00 EA 60. Each cast keeps
  // the lowest eight bits of the shifted value.
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string body = std::string(type) + std::string(data);
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32(body));
}

TEST_F(ImageLoaderTest, AHeaderAskingForAGiganticPictureIsRefused) {
  // A few bytes describing 60000 × 60000 pixels, 14 GB decoded: the header, and picture data
  // that is an empty compressed stream. Refused before any of it is allocated.
  const std::string header{
      0, 0, static_cast<char>(0xEA), 0x60, 0, 0, static_cast<char>(0xEA), 0x60, 8, 2, 0, 0, 0};
  // Built from a list of characters so that the zero bytes stay in; a string made from a literal
  // would end at the first of them.
  const std::string emptyStream{0x78, static_cast<char>(0x9C), 0x03, 0, 0, 0, 0, 0x01};
  const auto path =
      folder.write("huge.png", "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) +
                                   pngChunk("IDAT", emptyStream) + pngChunk("IEND", ""));
  // Proves that the header can be read, so the refusal below is due to the size it asks for and
  // not to a malformed file.
  const auto read = readImageHeader(path);
  ASSERT_TRUE(read.has_value());  // a valid header
  EXPECT_EQ(read->width, 60000);
  const auto start = std::chrono::steady_clock::now();
  const auto image = decode(path, std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_FALSE(image.has_value());
  EXPECT_EQ(image.error(), LoadError::cannotDecode(path.string()));
}

// The test file is 256 × 192, so half size is 128 × 96. That is enough for limits up to 128, while
// a limit of 200 has to start from the full picture. The limit applies to the longer side after
// turning: orientation 6 at 100 gives 75 × 100.
TEST_F(ImageLoaderTest, DevelopsCameraRawFiles) {
  const struct {
    int orientation;
    std::optional<std::int64_t> max;
    int width;
    int height;
    Corner corner;
  } cases[] = {
      {1, std::nullopt, 256, 192, Corner::topLeft},
      {1, 128, 128, 96, Corner::topLeft},   // half size exactly
      {1, 100, 100, 75, Corner::topLeft},   // half size, then scaled
      {1, 200, 200, 150, Corner::topLeft},  // half size would fall short
      {1, 1000, 256, 192, Corner::topLeft},
      {6, std::nullopt, 192, 256, Corner::topRight},
      {6, 100, 75, 100, Corner::topRight},
      {3, 100, 100, 75, Corner::bottomRight},
      {8, 200, 150, 200, Corner::bottomLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "orientation " << c.orientation << ", max " << c.max.value_or(-1));
    // The upper-case extension must be recognised as RAW just like the lower-case ones in the
    // other tests. Cases with the same orientation write the same file again.
    const auto path = folder.write("photo" + std::to_string(c.orientation) + ".DNG",
                                   fixtures::makeTestDNG(256, 192, c.orientation));
    const auto image = decode(path, c.max);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    EXPECT_EQ(brightCorner(*image), c.corner);
    // Developed neutral and opaque, in the bright quadrant and in the dark rest.
    for (const auto& [x, y] :
         {std::pair{1, 1}, std::pair{image->width() - 2, 1}, std::pair{1, image->height() - 2},
          std::pair{image->width() - 2, image->height() - 2}}) {
      const std::uint8_t* p = image->pixel(x, y);
      // Adds up the differences between neighbouring channels, so a slight tint passes but a
      // colour cast does not.
      EXPECT_LE(std::abs(p[0] - p[1]) + std::abs(p[1] - p[2]), 6) << x << ", " << y;
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST_F(ImageLoaderTest, ACameraRawFileCutShortFails) {
  const std::string bytes = fixtures::makeTestDNG(256, 192);
  for (std::size_t i = 0; i < 40; ++i) {
    // The first 20 cuts go in steps of 30 bytes, from an empty file to 570 bytes, to fall densely
    // in the header. The other 20 run from 1/21 to 20/21 of the file, so the whole file is not
    // among them.
    const std::size_t length = i < 20 ? i * 30 : bytes.size() * (i - 19) / 21;  // header, then data
    const auto path = folder.write("cut.dng", std::string_view(bytes).substr(0, length));
    for (const std::int64_t max : {0, 64}) {
      const auto image = decode(path, max);
      ASSERT_FALSE(image.has_value()) << "cut to " << length << ", max " << max;
      EXPECT_EQ(image.error().path, path.string());
    }
  }
}

TEST_F(ImageLoaderTest, InsideASandboxAPhotoIsReadInsideItsGrant) {
  const auto keyFile = folder / "key";
  // Comes from the same key file that `confined` is given below, so the grant is made with the key
  // which that registry uses.
  const auto key = *BookmarkKey::loadOrCreate(keyFile);
  auto sandbox = std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  FileAccess confined(sandbox, keyFile);
  // Used only to make the grant: `confined` itself has no way to reach the loose file yet.
  SimulatedSandbox unconfined;

  std::filesystem::create_directories(folder / "Container");
  std::filesystem::create_directories(folder / "Loose");
  const auto inside = folder / "Container/a.jpg";
  const auto loose = folder / "Loose/b.jpg";
  writeTestImage(inside, 16, 12, ".jpg");
  writeTestImage(loose, 16, 12, ".jpg");

  EXPECT_TRUE(ImageLoader::decode(inside, std::nullopt, confined).has_value());
  // Has to run before the grant is registered, as it shows that the sandbox really blocks this
  // file; otherwise the success further down would prove nothing.
  const auto denied = ImageLoader::decode(loose, std::nullopt, confined);
  ASSERT_FALSE(denied.has_value());
  EXPECT_EQ(denied.error(), LoadError::cannotOpen(loose.string()));

  confined.registerGrants(std::vector{*AccessGrant::make(loose, key, unconfined)}, {});
  const auto granted = ImageLoader::decode(loose, std::nullopt, confined);
  ASSERT_TRUE(granted.has_value());
  EXPECT_EQ(granted->width(), 16);
  // The count of running accesses is back at 0, so the decode closed the one it opened.
  EXPECT_EQ(sandbox->startedCount(loose), 0);  // the access ended with the decode

  // Through a loader and its cache alike.
  const ImageLoader loader(std::make_shared<ImageCache>(ImageCache::exportBudget), confined);
  EXPECT_TRUE(loader.imageForKey({loose.string(), 0}).has_value());
  EXPECT_EQ(sandbox->startedCount(loose), 0);
}

TEST_F(ImageLoaderTest, AFinishedDecodeLeavesNothingBehindInLibvips) {
  const auto jpeg = folder / "photo.jpg";
  const auto png = folder / "photo.png";
  noisePicture(300, 200).jpegsave(jpeg.c_str());
  noisePicture(300, 200).pngsave(png.c_str());
  for (int round = 0; round < 3; ++round) {
    for (const auto& path : {jpeg, png}) {
      ASSERT_TRUE(decode(path, 0).has_value());
      ASSERT_TRUE(decode(path, 100).has_value());
    }
  }
  // These counters cover the whole process. The pictures made above are temporaries that are gone
  // once written, so anything left would be memory that a decode, or something before it, still
  // holds.
  EXPECT_EQ(vips_tracked_get_mem(), 0u);
  EXPECT_EQ(vips_tracked_get_allocs(), 0);
}

TEST_F(ImageLoaderTest, AnAssetDecodesAtTheBucketOfItsRecordedSize) {
  const auto path = folder / "photo.jpg";
  writeTestImage(path, 60, 40, ".jpg");
  auto cache = std::make_shared<ImageCache>(ImageCache::exportBudget);
  const ImageLoader loader(cache, registry);
  MediaAsset asset;
  asset.path = path.string();
  asset.pixelWidth = 4000;  // as recorded, larger than the file: the record decides
  asset.pixelHeight = 6000;

  // Stands in for the decode and fails if it is run, so a request that succeeds with it proves
  // that the picture was cached under exactly that key.
  const auto noDecode = [](const ImageKey& key) -> ImageCache::Result {
    return std::unexpected(LoadError::cannotDecode(key.path));
  };
  // The longer recorded side is halved while it still covers the target: 6000 / 32 = 187.5,
  // rounded to 188, whereas the next step, 93.75, would be below 160.5.
  ASSERT_TRUE(loader.imageAtTarget(asset, 160.5).has_value());  // 6000 halved five times
  EXPECT_TRUE(cache->image({asset.path, 188}, noDecode).has_value());
  EXPECT_FALSE(cache->image({asset.path, 189}, noDecode).has_value());

  // 6000 / 8 = 750 still covers 400, and the next half, 375, would not.
  ASSERT_TRUE(loader.image(asset, 400).has_value());  // three times
  EXPECT_TRUE(cache->image({asset.path, 750}, noDecode).has_value());
  EXPECT_FALSE(cache->image({asset.path, 751}, noDecode).has_value());

  // Cached: the file is not read again.
  std::filesystem::remove(path);
  const auto again = loader.image(asset, 400);
  ASSERT_TRUE(again.has_value());
  // The bucket of 750 is an upper limit, so the file's 60 pixels are not enlarged to it.
  EXPECT_EQ(again->width(), 60);
}

TEST_F(ImageLoaderTest, ManyThreadsDecodeThroughOneLoader) {
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    const auto path = folder / ("photo" + std::to_string(i) + (i % 2 ? ".png" : ".jpg"));
    if (i % 2) {
      markedPicture(240, 180).pngsave(path.c_str());
    } else {
      writeMarkedJpeg(path, 240, 180, 0);
    }
    paths.push_back(path.string());
  }
  const ImageLoader loader(std::make_shared<ImageCache>(ImageCache::exportBudget), registry);
  std::atomic<int> good{0};
  {
    // The threads join when this vector is destroyed at the end of the block, so `good` is final
    // by the time it is checked.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 6; ++round) {
          // `t + round` runs from 0 to 12, and its remainders by 3 and by 4 together reach all 12
          // pairs of bucket and photo. Different threads ask for the same pair, which exercises
          // sharing as well as separate decodes.
          const std::int64_t bucket = std::array<std::int64_t, 3>{0, 120, 60}[(t + round) % 3];
          const auto image =
              loader.imageForKey({paths[static_cast<std::size_t>(t + round) % 4], bucket});
          // The longer side has to reach the bucket, or 240 at full size. A failed load is simply
          // not counted and shows up in the total of 48.
          if (image && std::max(image->width(), image->height()) >= (bucket == 0 ? 240 : bucket))
            ++good;
        }
      });
    }
  }
  EXPECT_EQ(good, 8 * 6);
}

TEST_F(ImageLoaderTest, AFailedLoadIsNotKept) {
  auto cache = std::make_shared<ImageCache>(ImageCache::exportBudget);
  const ImageLoader loader(cache, registry);
  const auto path = folder / "later.jpg";
  const auto missing = loader.imageForKey({path.string(), 256});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), LoadError::cannotOpen(path.string()));

  // The file appears only after the first request has failed, with the same key used before and
  // after.
  writeTestImage(path, 30, 20, ".jpg");
  EXPECT_TRUE(loader.imageForKey({path.string(), 256}).has_value());
  // Both requests ran a decode. Had the failure been kept, the second would have returned the old
  // error and the count would be 1.
  EXPECT_EQ(cache->decodeCount(), 2);
}

TEST_F(ImageLoaderTest, ALoaderWithoutACacheStillDecodes) {
  const auto path = folder / "photo.png";
  writeTestImage(path, 30, 20, ".png");
  const ImageLoader loader(nullptr, registry);
  ASSERT_NE(loader.cache(), nullptr);
  // A budget of 0 marks the replacement cache that keeps nothing; the request below still has to
  // deliver its picture.
  EXPECT_EQ(loader.cache()->budgetBytes(), 0);
  EXPECT_TRUE(loader.imageForKey({path.string(), 0}).has_value());
}

}  // namespace
}  // namespace quorvale
