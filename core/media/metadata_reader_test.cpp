/*
 * Checks header reading and EXIF date parsing, mostly on image files written on the spot. The
 * fixture's helper writes an image with the wanted size, format, orientation and EXIF fields and
 * reads it straight back through an unconfined sandbox, so the tables hold just inputs and
 * expected values. The last test uses a confined sandbox and a registry instead, to cover the
 * access step that the direct reads leave out.
 */
#include "core/media/metadata_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "core/media/file_access.hpp"
#include "core/platform/files/bookmark.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

using fixtures::ScratchFolder;
using fixtures::writeTestImage;
using MetadataReader::MetadataError;

// 16:30:00 UTC on 4 July 2021.
const Date july4 = Date::fromUnixSeconds(1625416200);

TEST(ParseEXIFDate, ReadsTheFirstSixDigitRunsInTheGivenZone) {
  // Rows are read at GMT+02:00, so 18:30 there is 16:30 UTC, the july4 instant. Second 60 is
  // accepted and runs into the next minute: 1625416200 + 60 = 1625416260. The runs of 23 digits do
  // not fit in 64 bits and must give no date instead of wrapping round to a plausible number.
  const struct {
    const char* text;
    std::optional<Date> want;
  } cases[] = {
      {"2021:07:04 18:30:00", july4},
      {"2021-07-04T18:30:00", july4},
      {"2021/7/4 18.30.0", july4},
      {"2021:07:04 18:30:00+02:00", july4},       // only the first six runs count
      {"2021\u00A007\u0660:04 18:30:00", july4},  // other scalars only separate
      {"2021:07:04 18:30:60", Date::fromUnixSeconds(1625416260)},
      {"2021:04:31 00:00:00", Date::fromUnixSeconds(1619820000)},  // 1 May, 00:00 +02:00
      {"0000:00:00 00:00:00", std::nullopt},
      {"2021:13:01 00:00:00", std::nullopt},
      {"2021:07:00 00:00:00", std::nullopt},
      {"2021:07:32 00:00:00", std::nullopt},
      {"2021:07:04 24:00:00", std::nullopt},
      {"2021:07:04 18:60:00", std::nullopt},
      {"2021:07:04 18:30:61", std::nullopt},
      {"2021:07:04", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999999:07:04 18:30:00", std::nullopt},
      {"2021:99999999999999999999999:04 18:30:00", std::nullopt},
      {"9999999:07:04 18:30:00", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MetadataReader::parseEXIFDate(c.text, "GMT+02:00"), c.want) << c.text;
  }
  EXPECT_EQ(MetadataReader::parseEXIFDate("2021:07:04 16:30:00", "UTC"), july4);
  // Summer time of the named zone applies: 18:30 in Paris in July is 16:30 UTC.
  EXPECT_EQ(MetadataReader::parseEXIFDate("2021:07:04 18:30:00", "Europe/Paris"), july4);
  EXPECT_EQ(MetadataReader::parseEXIFDate("2021:07:04 16:30:00", "No/Such_Zone"), july4);
  // Far years stay finite.
  const auto far = MetadataReader::parseEXIFDate("100000:01:01 00:00:00", "UTC");
  // Year 100000 is still accepted while 9999999 in the table gives no date, so the calendar's
  // limit lies between the two.
  ASSERT_TRUE(far.has_value());
  EXPECT_TRUE(std::isfinite(far->secondsSinceReference.value()));
}

class MetadataReaderTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  // Built without a container folder, unlike the sandbox of the last test, and so lets the scratch
  // files be read.
  SimulatedSandbox unconfined;

  // The suffix chooses the format independently of the name, so a test can store PNG data under a
  // .jpg name. A file of the same name is replaced, which lets the loops reuse one name for all
  // their rows.
  MetadataReader::Result readImage(std::string_view name, int width, int height,
                                   std::string_view suffix, int orientation = 0,
                                   std::initializer_list<fixtures::ImageField> fields = {}) {
    const auto path = folder / name;
    writeTestImage(path, width, height, suffix, orientation, fields);
    return MetadataReader::readProperties(path, unconfined);
  }
};

TEST_F(MetadataReaderTest, RotatedOrientationsSwapTheSides) {
  // The image is written as 40 × 30 in each row, and width and height are the displayed sides. 0
  // and 9 lie just outside EXIF's range of 1 to 8 and come back as 1, unswapped; 4 and 5 mark the
  // edge where swapping begins.
  const struct {
    int orientation;
    std::int64_t width, height, stored;
  } cases[] = {
      {0, 40, 30, 1}, {1, 40, 30, 1}, {2, 40, 30, 2}, {3, 40, 30, 3}, {4, 40, 30, 4},
      {5, 30, 40, 5}, {6, 30, 40, 6}, {7, 30, 40, 7}, {8, 30, 40, 8}, {9, 40, 30, 1},
  };
  for (const auto& c : cases) {
    const auto metadata = readImage("o.jpg", 40, 30, ".jpg", c.orientation);
    ASSERT_TRUE(metadata.has_value()) << c.orientation;
    EXPECT_EQ(metadata->pixelWidth, c.width) << c.orientation;
    EXPECT_EQ(metadata->pixelHeight, c.height) << c.orientation;
    EXPECT_EQ(metadata->orientation, c.stored) << c.orientation;
  }
}

TEST_F(MetadataReaderTest, TakesTheFirstDateTextPresent) {
  const char* original = "exif-ifd2-DateTimeOriginal";
  const char* digitized = "exif-ifd2-DateTimeDigitized";
  const char* tiffDate = "exif-ifd0-DateTime";
  // The reader takes EXIF dates in the machine's current time zone, so the expected values are
  // parsed the same way. A fixed UTC instant would match only on machines in one zone.
  const auto local = [](const char* text) { return MetadataReader::parseEXIFDate(text); };
  // The row with "unknown" also carries a valid digitized date, which shows that a bad first text
  // is not passed over for the next one.
  const struct {
    const char* name;
    std::initializer_list<fixtures::ImageField> fields;
    std::optional<Date> want;
  } cases[] = {
      {"original first",
       {{original, "2021:07:04 18:30:00"}, {digitized, "2020:01:01 00:00:00"}},
       local("2021:07:04 18:30:00")},
      {"digitized next", {{digitized, "2020:01:01 00:00:00"}}, local("2020:01:01 00:00:00")},
      {"then the TIFF date", {{tiffDate, "2019:02:03 04:05:06"}}, local("2019:02:03 04:05:06")},
      {"an unreadable original ends the search",
       {{original, "unknown"}, {digitized, "2020:01:01 00:00:00"}},
       std::nullopt},
      {"a short date is not completed from elsewhere", {{original, "2021:07:04"}}, std::nullopt},
      {"no date", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto metadata = readImage("d.jpg", 8, 8, ".jpg", 0, c.fields);
    ASSERT_TRUE(metadata.has_value()) << c.name;
    EXPECT_EQ(metadata->dateTaken, c.want) << c.name;
  }
}

TEST_F(MetadataReaderTest, TheTypeComesFromTheContent) {
  // Name and written format are separate columns: `png named.jpg` holds PNG data and must report
  // public.png. The bracketed name has the form libvips uses for load options; if it were taken
  // apart, either the read or the check for 24 × 16 would fail.
  const struct {
    const char* name;
    const char* format;
    const char* type;
  } cases[] = {
      {"a.jpg", ".jpg", "public.jpeg"},
      {"a.png", ".png", "public.png"},
      {"a.heic", ".heic", "public.heic"},
      {"a.avif", ".avif", "public.avif"},
      {"a.webp", ".webp", "org.webmproject.webp"},
      {"a.tif", ".tif", "public.tiff"},
      {"a.gif", ".gif", "com.compuserve.gif"},
      {"png named.jpg", ".png", "public.png"},
      {"no extension", ".jpg", "public.jpeg"},
      {"brackets[shrink=2]", ".jpg", "public.jpeg"},  // not read as load options
  };
  for (const auto& c : cases) {
    const auto metadata = readImage(c.name, 24, 16, c.format);
    ASSERT_TRUE(metadata.has_value()) << c.name;
    EXPECT_EQ(metadata->typeIdentifier, c.type) << c.name;
    EXPECT_EQ(metadata->pixelWidth, 24) << c.name;
    EXPECT_EQ(metadata->pixelHeight, 16) << c.name;
  }
}

TEST_F(MetadataReaderTest, ReportsTheFileFacts) {
  const auto path = folder / "a.jpg";
  writeTestImage(path, 8, 8, ".jpg");
  // utimensat takes the access time first and the modification time second, so the quarter second
  // belongs to the modification time. A quarter is exact in binary, which allows the dates to be
  // compared for equality.
  const struct timespec times[2] = {{1600000000, 0}, {1600000000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  const auto metadata = MetadataReader::readProperties(path, unconfined);
  ASSERT_TRUE(metadata.has_value());
  EXPECT_EQ(metadata->fileSize, static_cast<std::int64_t>(std::filesystem::file_size(path)));
  EXPECT_EQ(metadata->dateModified, Date::fromUnixSeconds(1600000000.25));
}

TEST_F(MetadataReaderTest, OnlyTheHeaderIsRead) {
  // Cut in the middle of the compressed pixels: a decode would fail, a header read does not.
  const auto path = folder / "big.jpg";
  // The image has to be big enough for its whole header to lie in the first half of the file,
  // which is all that remains after the cut.
  writeTestImage(path, 600, 400, ".jpg");
  const auto size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, size / 2);
  const auto metadata = MetadataReader::readProperties(path, unconfined);
  ASSERT_TRUE(metadata.has_value());
  EXPECT_EQ(metadata->pixelWidth, 600);
}

TEST_F(MetadataReaderTest, WhatIsNoImageFailsWithItsName) {
  const auto jpeg = folder / "real.jpg";
  writeTestImage(jpeg, 8, 8, ".jpg");
  std::filesystem::resize_file(jpeg, 40);  // cut inside the header
  std::filesystem::create_directory(folder / "Folder.jpg");
  // The cases stop at different points. Folder.jpg is turned away by the regular-file check, the
  // .nef and .dng names go to the camera RAW reader, and the other texts go to the general one.
  // The failed stat on missing.jpg does not reject it by itself.
  const std::filesystem::path cases[] = {
      folder.write("photo.jpg", "just some text\n"),
      folder.write("empty.heic", ""),
      folder.write("matrix.jpg", "2 2\n1 2\n3 4\n"),  // a format libvips knows, no photo
      folder.write("fake.nef", "not a raw file"),
      folder.write("empty.dng", ""),
      jpeg,
      folder / "Folder.jpg",
      folder / "missing.jpg",
  };
  for (const auto& path : cases) {
    const auto metadata = MetadataReader::readProperties(path, unconfined);
    ASSERT_FALSE(metadata.has_value()) << path;
    EXPECT_EQ(metadata.error(), MetadataError::unreadable(path.string()));
  }
  // The error keeps the whole path, but its message shows just the last component.
  EXPECT_EQ(MetadataError::unreadable((folder / "photo.jpg").string()).message(),
            "\u201Cphoto.jpg\u201D isn\u2019t an image Quorvale can read.");
}

TEST_F(MetadataReaderTest, InsideASandboxAPhotoNeedsItsGrant) {
  const auto keyFile = folder / "key";
  // The grants below are made with the key from the same file the registry is given, so that both
  // sides work with one key.
  const auto key = *BookmarkKey::loadOrCreate(keyFile);
  // Both photos lie outside Container, so they start out denied. The simulated sandbox only
  // answers permission questions and does not hinder the plain file calls that write them here.
  auto sandbox = std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  FileAccess registry(sandbox, keyFile);

  const auto inFolder = folder / "Trip/a.jpg";
  const auto loose = folder / "Loose/b.jpg";
  std::filesystem::create_directories(folder / "Trip");
  std::filesystem::create_directories(folder / "Loose");
  writeTestImage(inFolder, 8, 6, ".jpg");
  writeTestImage(loose, 8, 6, ".jpg");

  for (const auto& path : {inFolder, loose}) {
    const auto denied = MetadataReader::read(path, registry);
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error(), MetadataError::unreadable(path.string()));
  }

  // One grant is for a folder and covers Trip/a.jpg by containing it; the other is for a single
  // file. They are made through the unconfined sandbox, as the confined one still denies both
  // places.
  const std::vector grants{*AccessGrant::make(folder / "Trip", key, unconfined),
                           *AccessGrant::make(loose, key, unconfined)};
  registry.registerGrants(grants, {});
  EXPECT_TRUE(MetadataReader::read(inFolder, registry).has_value());
  EXPECT_TRUE(MetadataReader::read(loose, registry).has_value());
  // Starts and stops must balance: a start left open would keep the count above 0 and let the
  // direct read below succeed.
  EXPECT_EQ(sandbox->startedCount(loose), 0);  // stopped after the read
  // Without the registry's access step, the loose file stays closed.
  EXPECT_FALSE(MetadataReader::readProperties(loose, *sandbox).has_value());
}

}  // namespace
}  // namespace quorvale
