/*
 * Checks the capture date text and the JPEG writer against real files. The text depends on the
 * process's time zone, so its cases run under a temporary TZ setting. The other tests draw a small
 * picture with drawImage, pass it to writeJPEG in a scratch folder, and look at the metadata, the
 * file size or the error that comes back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/media/metadata_reader.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale {
namespace {

using namespace SampleMediaGenerator;

// Sets the process's time zone for the life of the object.
class TimeZoneOverride {
 public:
  explicit TimeZoneOverride(const char* zone) {
    // Copied into a string because setenv may invalidate what getenv returned. An unset TZ leaves
    // old_ empty, which tells the destructor to unset it again.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZoneOverride() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(SampleJPEG, DateTextIsLocalWallClockTime) {
  const Date first = sampleProjectFirstDate;
  const struct {
    const char* zone;
    Date date;
    const char* want;
  } cases[] = {
      {"UTC", first, "2026:06:21 05:00:00"},
      {"UTC", Date::fromUnixSeconds(first.unixSeconds() + 47 * 900 + 0.75), "2026:06:21 16:45:00"},
      {"Asia/Tokyo", first, "2026:06:21 14:00:00"},
      {"America/New_York", first, "2026:06:21 01:00:00"},
      {"UTC", Date::fromUnixSeconds(0), "1970:01:01 00:00:00"},
  };
  // In the second case 47 * 900 s is 11 h 45 min, so 05:00 becomes 16:45:00, and the extra 0.75 s
  // is floored away.
  for (const auto& c : cases) {
    const TimeZoneOverride zone(c.zone);
    EXPECT_EQ(exifDateText(c.date), c.want) << c.zone;
  }
}

TEST(SampleJPEG, WritesAJPEGWhoseDateAndSizeReadBack) {
  const fixtures::ScratchFolder folder;
  const PixelImage picture = drawImage(0, 1, 96, 54, true, true);
  const auto file = folder / "Sunrise 001.jpg";
  const Date date = Date::fromUnixSeconds(1782018000.0 + 900);
  ASSERT_TRUE(writeJPEG(picture, file, date, 0.9));

  const auto metadata = MetadataReader::readProperties(file);
  ASSERT_TRUE(metadata) << metadata.error().message();
  EXPECT_EQ(metadata->pixelWidth, 96);
  EXPECT_EQ(metadata->pixelHeight, 54);
  EXPECT_EQ(metadata->typeIdentifier, "public.jpeg");
  // Exact equality needs a date in whole seconds, since the written text drops fractions. The text
  // also names no zone, so it must be read back in the zone it was written in.
  EXPECT_EQ(metadata->dateTaken, date);
  // Nothing but the picture is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(SampleJPEG, QualitySetsTheCompression) {
  const fixtures::ScratchFolder folder;
  const PixelImage picture = drawImage(0, 1, 200, 120, false, true);
  std::optional<std::uintmax_t> previous;
  // Out-of-range qualities are brought into 0…1; NaN gives the lowest.
  for (const double quality : {std::nan(""), 0.1, 0.5, 0.9, 1.0}) {
    const auto file = folder / "q.jpg";
    // Every turn replaces the same file, so its size has to be taken before the next write.
    ASSERT_TRUE(writeJPEG(picture, file, Date{}, quality)) << quality;
    const auto size = std::filesystem::file_size(file);
    if (previous) {
      EXPECT_GT(size, *previous) << quality;
    }
    previous = size;
  }
}

TEST(SampleJPEG, FailuresAreExportErrors) {
  const fixtures::ScratchFolder folder;
  const PixelImage picture = drawImage(0, 1, 8, 8, false, false);

  // The picture encodes, but its parent folder doesn't exist, so the failure comes from the file
  // writing step.
  const auto missingFolder = writeJPEG(picture, folder / "none" / "a.jpg", Date{}, 0.9);
  ASSERT_FALSE(missingFolder);
  EXPECT_TRUE(missingFolder.error().is<ExportError::CannotCreateOutput>());
  EXPECT_NE(missingFolder.error().errorDescription().find("a.jpg"), std::string::npos);

  // An empty picture is refused before encoding, so nothing reaches the folder.
  const auto empty = writeJPEG(PixelImage{}, folder / "b.jpg", Date{}, 0.9);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), ExportError::writerFailed("Couldn't write b.jpg."));
  EXPECT_FALSE(std::filesystem::exists(folder / "b.jpg"));
}

}  // namespace
}  // namespace quorvale
