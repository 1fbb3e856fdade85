/*
 * Checks the exact wording of the export texts with tables of inputs and expected strings.
 * Expectations that contain grouped counts run inside a `LocaleScope`, because those texts follow
 * the process-wide default locale and would otherwise depend on the machine.
 */
#include "app/sheets/export_sheet_texts.hpp"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorvale::app {
namespace export_sheet_texts_test {

using namespace export_texts;

// Sets the default locale for one test and puts the previous one back.
struct LocaleScope {
  explicit LocaleScope(QLocale locale) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(saved); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;
  // Member initialisation runs before the constructor's body, so this default-constructed locale
  // captures the previous default before `setDefault` replaces it.
  QLocale saved;
};

// One progress value with what each text function must return for it; a single row thus shows how
// the figures agree or differ for the same moment.
struct ProgressCase {
  std::optional<ExportProgress> progress;
  const char* percent;
  int accessible;
  const char* timeLeft;
  const char* frames;
  const char* speed;
  const char* elapsed;
};

TEST(ExportSheetTexts, ProgressFiguresFollowTheFramesAndTime) {
  LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  // The rows sit on the edges. Four frames in two seconds give no estimate yet, five do. At 4 of
  // 240 the fraction is 1.67%, so the text says 1% and the accessible value 2; at 239 of 240 they
  // are 99% and 100. The last row has a total of zero, which must read as complete.
  const std::vector<ProgressCase> cases{
      {std::nullopt, "0%", 0, "Estimating time left…", "—", "—", "—"},
      {ExportProgress{0, 240, 0}, "0%", 0, "Estimating time left…", "0 of 240", "—", "0s"},
      {ExportProgress{4, 240, 2}, "1%", 2, "Estimating time left…", "4 of 240", "2 fps", "2s"},
      {ExportProgress{5, 240, 2}, "2%", 2, "About 1:34.0 left", "5 of 240", "3 fps", "2s"},
      {ExportProgress{239, 240, 10}, "99%", 100, "Almost done", "239 of 240", "24 fps", "10s"},
      {ExportProgress{1000, 2400, 40}, "41%", 42, "About 56s left", "1,000 of 2,400", "25 fps",
       "40s"},
      {ExportProgress{6, 0, 1}, "100%", 100, "Almost done", "6 of 0", "6 fps", "1s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(percentText(c.progress), c.percent);
    EXPECT_EQ(accessiblePercent(c.progress), c.accessible);
    EXPECT_EQ(timeLeftText(c.progress, false), c.timeLeft);
    EXPECT_EQ(framesText(c.progress), c.frames);
    EXPECT_EQ(speedText(c.progress), c.speed);
    EXPECT_EQ(elapsedText(c.progress), c.elapsed);
  }
  // The same progress gave "About 1:34.0 left" above, so this shows that cancelling outranks an
  // available estimate.
  EXPECT_EQ(timeLeftText(ExportProgress{5, 240, 2}, true),
            "Stopping and removing the partial file…");
  // Nested inside `english`: it is destroyed first and restores US English, then `english`
  // restores the locale from before the test.
  LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(framesText(ExportProgress{1234, 2400, 1}), "1.234 of 2.400");
}

TEST(ExportSheetTexts, SummaryNamesCodecContainerScaleAndQuality) {
  struct Case {
    ExportContainer container;
    VideoCodec codec;
    ExportQuality quality;
    double scale;
    const char* text;
  };
  // The last two rows carry a quality that must not appear: ProRes has no bit rate to describe,
  // and a GIF drops the codec as well.
  const std::vector<Case> cases{
      {ExportContainer::mp4, VideoCodec::h264, ExportQuality::medium(), 1.0,
       "H.264 · MP4 · 100% · medium quality"},
      {ExportContainer::mov, VideoCodec::hevc, ExportQuality::custom(7.5), 0.75,
       "HEVC (H.265) · MOV · 75% · 7.5 Mb/s"},
      {ExportContainer::mov, VideoCodec::proRes422, ExportQuality::high(), 0.5,
       "Apple ProRes 422 · MOV · 50%"},
      {ExportContainer::gif, VideoCodec::proRes4444, ExportQuality::low(), 0.5,
       "Animated GIF · 50%"},
  };
  for (const auto& c : cases) {
    ExportSettings s;
    s.container = c.container;
    s.codec = c.codec;
    s.quality = c.quality;
    s.scale = c.scale;
    EXPECT_EQ(settingsSummary(s), c.text);
  }
}

TEST(ExportSheetTexts, HeaderAndResultTexts) {
  // A leading hyphen, curly quotes and accented letters must come through unchanged, even inside
  // the quotes that the texts add.
  const std::filesystem::path out = "/tmp/-my “trip” été.mp4";
  EXPECT_EQ(title(ExportSession::Idle{}, out), "Export");
  EXPECT_EQ(title(ExportSession::Exporting{}, out), "Exporting “-my “trip” été.mp4”");
  EXPECT_EQ(title(ExportSession::Exporting{}, std::nullopt), "Exporting “”");
  EXPECT_EQ(title(ExportSession::Cancelling{}, out), "Cancelling…");
  EXPECT_EQ(title(ExportSession::Finished{}, out), "Export complete");
  EXPECT_EQ(title(ExportSession::Failed{}, out), "The export didn't finish");
  // Needs no locale scope, as plain `%1` markers aren't localised and 1920 stays ungrouped. At 24
  // fps, 288 frames are exactly 12 seconds.
  EXPECT_EQ(subtitle("Sunrise", 1920, 1080, FrameRate(24, 1), 288),
            "Sunrise · 1920 × 1080 · 24 fps · 00:00:12:00");
  LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(lengthText(12, 288), "12s · 288 frames");
  EXPECT_EQ(tookText(6, 288), "6s · 48 fps");
  // Zero elapsed time must not divide: the duration is raised to 0.1 s and the speed stays 0.
  EXPECT_EQ(tookText(0, 288), "0.1s · 0 fps");
  EXPECT_EQ(nothingWrittenNote(out), "Nothing was written to “-my “trip” été.mp4”.");
}

}  // namespace export_sheet_texts_test
}  // namespace quorvale::app
