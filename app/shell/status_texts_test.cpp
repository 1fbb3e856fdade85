/*
 * Pins the exact wording of the sequence summary, the status summary and the single activity by
 * comparing results with literal strings. The fixture fixes the default locale while a test runs,
 * because the thousands separators depend on it. The two larger tests loop over tables of input
 * and wanted result, so a new rule takes a new row.
 */
#include "app/shell/status_texts.hpp"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorvale::app {
namespace status_texts_test {

// GoogleTest builds a new fixture for each test, so the locale is swapped and put back around each
// one and doesn't leak into other tests.
class StatusTexts : public ::testing::Test {
 protected:
  // QLocale() copies the default in force, and the member is initialised before the body replaces
  // that default; read any later, it would save US English.
  StatusTexts() : saved_(QLocale()) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  ~StatusTexts() override { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

TEST_F(StatusTexts, SequenceSummary) {
  // 150 frames at 30 fps are 5 seconds with no frames left over, hence 00:00:05:00.
  const auto timecode = sequenceSummaryText(1920, 1080, FrameRate(30, 1), 150, false);
  EXPECT_EQ(timecode.size, QStringLiteral("1920 × 1080"));
  EXPECT_EQ(timecode.rate, QStringLiteral("30 fps"));
  EXPECT_EQ(timecode.length, QStringLiteral("00:00:05:00"));
  EXPECT_EQ(timecode.accessibilityLabel,
            QStringLiteral("Sequence 1920 by 1080, 30 fps, duration 00:00:05:00"));
  // 30000 / 1001 is about 29.97003, shown with two decimals. The length is now a frame count, and
  // the accessibility label ends in the bare number.
  const auto frames = sequenceSummaryText(1080, 1920, FrameRate(30000, 1001), 150, true);
  EXPECT_EQ(frames.rate, QStringLiteral("29.97 fps"));
  EXPECT_EQ(frames.length, QStringLiteral("150 frames"));
  EXPECT_TRUE(frames.accessibilityLabel.endsWith(QStringLiteral("duration 150")));
  EXPECT_EQ(sequenceSummaryText(64, 36, FrameRate(30, 1), 0, false).length,
            QStringLiteral("00:00:00:00"));
  EXPECT_EQ(sequenceSummaryText(64, 36, FrameRate(30, 1), 0, true).length,
            QStringLiteral("0 frames"));
}

// With clipCount left at 0 the summary speaks of the bin; the cases with clips speak of the clips
// instead.
StatusContents bin(std::int64_t assets) {
  StatusContents contents;
  contents.assetCount = assets;
  return contents;
}

TEST_F(StatusTexts, SummaryOfTheBinOrTheClips) {
  StatusContents example;
  example.assetCount = 30;
  example.clipCount = 24;
  example.selectedCount = 3;
  // 2160 frames at 30 fps make 72 seconds, written 1:12.0.
  example.totalFrames = 72 * 30;
  example.rate = FrameRate(30, 1);
  example.estimatedBytes = 48'200'000;
  example.offlineCount = 2;
  StatusContents gif = example;
  gif.container = ExportContainer::gif;
  // A GIF is named by its container, so this codec must not appear in the text.
  gif.codec = VideoCodec::proRes422;
  gif.selectedCount = 0;
  gif.offlineCount = 0;
  StatusContents many = example;
  // Clips and selection are grouped as 1,204 while the offline images stay 1204; a length of no
  // frames reads 0s and leaves the estimate in place.
  many.clipCount = 1204;
  many.selectedCount = 1204;
  many.offlineCount = 1204;
  many.totalFrames = 0;
  StatusContents damaged = example;
  damaged.unreadableCount = 1;
  StatusContents allDamaged = example;
  allDamaged.offlineCount = 0;
  allDamaged.unreadableCount = 3;
  const struct {
    StatusContents contents;
    const char* want;
  } cases[] = {
      {bin(0), "No media"},
      {bin(1), "1 image in the bin"},
      {bin(1204), "1204 images in the bin"},
      {example, "24 clips  ·  3 selected  ·  1:12.0  ·  ~48.2 MB as H.264  ·  2 images offline"},
      {gif, "24 clips  ·  1:12.0  ·  ~48.2 MB as GIF"},
      {many, "1,204 clips  ·  1,204 selected  ·  0s  ·  ~48.2 MB as H.264  ·  1204 images offline"},
      {damaged,
       "24 clips  ·  3 selected  ·  1:12.0  ·  ~48.2 MB as H.264  ·  2 images offline  ·  1 image "
       "can't be read"},
      {allDamaged,
       "24 clips  ·  3 selected  ·  1:12.0  ·  ~48.2 MB as H.264  ·  3 images can't be read"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statusSummaryText(c.contents).toStdString(), c.want);
  }
  StatusContents one = example;
  one.clipCount = 1;
  one.selectedCount = 0;
  one.offlineCount = 1;
  one.codec = VideoCodec::hevc;
  EXPECT_EQ(statusSummaryText(one).toStdString(),
            "1 clip  ·  1:12.0  ·  ~48.2 MB as HEVC (H.265)  ·  1 image offline");
}

TEST_F(StatusTexts, OneActivityByPrecedence) {
  const StatusMessage warning{"Nothing was imported.", StatusMessage::Kind::warning};
  const StatusMessage info{"Imported 3 images", StatusMessage::Kind::info};
  const std::optional<std::string> full = "No space left on device.";
  const std::optional<std::string> none;
  // Rows fill in lower-ranked inputs too: the first has a warning, 5 pending thumbnails and a rate
  // of 2, yet wants the import. An import total of 0 gives the looking text with 0 of 1, and a
  // rate of 1 or 0 yields no activity.
  const struct {
    std::optional<ImportProgress> import;
    std::optional<StatusMessage> message;
    std::optional<std::string> autosaveFailure;
    std::int64_t pending;
    double rate;
    Activity want;
  } cases[] = {
      {ImportProgress{0, 0}, warning, none, 5, 2, ImportActivity{"Looking for images…", 0, 1}},
      {ImportProgress{12, 1048}, warning, none, 5, 2,
       ImportActivity{"Importing 12 of 1,048…", 12, 1048}},
      {std::nullopt, warning, none, 5, 2, MessageActivity{"Nothing was imported.", true}},
      {std::nullopt, info, none, 0, 1, MessageActivity{"Imported 3 images", false}},
      {ImportProgress{0, 0}, std::nullopt, full, 0, 1, ImportActivity{"Looking for images…", 0, 1}},
      {std::nullopt, info, full, 0, 1, MessageActivity{"Imported 3 images", false}},
      {std::nullopt, std::nullopt, full, 5, 2,
       MessageActivity{"Changes can't be autosaved: No space left on device. Trying again…", true}},
      {std::nullopt, std::nullopt, none, 5, 2, TextActivity{"Generating thumbnails…"}},
      {std::nullopt, std::nullopt, none, 0, -1, TextActivity{"Playing at −1×"}},
      {std::nullopt, std::nullopt, none, 0, 2, TextActivity{"Playing at 2×"}},
      {std::nullopt, std::nullopt, none, 0, 1, std::monostate{}},
      {std::nullopt, std::nullopt, none, 0, 0, std::monostate{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statusActivity(c.import, c.message, c.autosaveFailure, c.pending, c.rate), c.want)
        << c.rate;
  }
}

}  // namespace status_texts_test
}  // namespace quorvale::app
