/*
 * Checks burn-in template expansion and date formatting against literal strings. Formatted dates
 * depend on the process-wide TZ variable, so the fixture switches to UTC before each test and
 * restores the earlier setting afterwards. Tests that need another zone switch again part-way
 * through, which makes the order of statements matter there.
 */
#include "core/render/burn_in_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace quorvale {
namespace burn_in_text_test {

MediaAsset assetNamed(std::string fileName, std::optional<Date> taken = std::nullopt,
                      std::optional<Date> modified = std::nullopt) {
  MediaAsset asset;
  // The path is built before the next line moves the name away.
  asset.path = "/photos/" + fileName;
  asset.fileName = std::move(fileName);
  asset.dateTaken = taken;
  asset.dateModified = modified;
  return asset;
}

// Dereferences the parse result unchecked, so pass only valid timestamps.
Date at(const char* rfc3339) {
  return *Date::parseRFC3339(rfc3339);
}

// Dates are written in the machine's time zone: each test names the zone it expects.
class BurnInTextInZone : public testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because the setenv that follows may invalidate the pointer getenv
    // returned.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    useZone("UTC0");
  }
  void TearDown() override {
    // A variable that was unset is removed again rather than set to empty, since the C library may
    // treat the two differently.
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    // localtime_r is not required to reread TZ by itself, so every change has to be followed by
    // tzset.
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(BurnInTextInZone, ExpandsEveryToken) {
  const MediaAsset photo = assetNamed("IMG_0001.JPG", at("2024-05-01T10:20:30Z"));
  const MediaAsset braces = assetNamed("a{date}b{filename}", at("2024-05-01T10:20:30Z"));
  constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
  // The index is counted from 1, so clip 2 prints 3, and the largest 64-bit index stays put
  // instead of overflowing. Frame 48 at 24 fps is two seconds. A negative frame shows a zero
  // timecode, while the frame token keeps its sign.
  const struct {
    std::string templateText;
    const MediaAsset* asset;
    std::int64_t frame;
    std::optional<std::int64_t> clipIndex;
    FrameRate rate;
    std::string want;
  } cases[] = {
      {"{index} {filename} {timecode}", &photo, 48, 2, StandardRates::fps24,
       "3 IMG_0001.JPG 00:00:02:00"},
      {"{date} {time}", &photo, 0, 0, StandardRates::fps24, "2024-05-01 10:20:30"},
      {"{frame}", nullptr, 0, std::nullopt, StandardRates::fps24, "0"},
      {"{frame}{frame}/{frame}", nullptr, 12, std::nullopt, StandardRates::fps24, "1212/12"},
      {"{timecode}", nullptr, 30, std::nullopt, StandardRates::fps29_97, "00:00:01:00"},
      {"{timecode} {frame}", nullptr, -5, std::nullopt, StandardRates::fps30, "00:00:00:00 -5"},
      {"#{index}", nullptr, 0, i64max, StandardRates::fps30, "#9223372036854775807"},
      // Nothing to fill in gives empty text for that token.
      {"[{filename}|{date}|{time}|{index}]", nullptr, 3, std::nullopt, StandardRates::fps24,
       "[|||]"},
      // Braces that form no token stay, and a token inside braces is still a token.
      {"{Frame} {frame {unknown} {{frame}}", nullptr, 7, std::nullopt, StandardRates::fps24,
       "{Frame} {frame {unknown} {7}"},
      // The date comes after the file name, so a file name holding a date token gets the date;
      // the file name's own "{filename}" is not expanded again.
      {"{filename}", &braces, 0, std::nullopt, StandardRates::fps24, "a2024-05-01b{filename}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateText);
    EXPECT_EQ(BurnInText::expand(c.templateText, c.asset, c.frame, c.clipIndex, c.rate), c.want);
  }
}

TEST_F(BurnInTextInZone, TemplateWithoutBracesIsReturnedUnchanged) {
  // The last text holds only a closing brace; expansion returns early unless it finds an opening
  // one.
  for (const std::string text : {"", "Rushes, day 2", "100% } done"}) {
    EXPECT_EQ(BurnInText::expand(text, nullptr, 5, std::nullopt, StandardRates::fps24), text);
  }
}

TEST_F(BurnInTextInZone, DateIsWhenTakenElseWhenModified) {
  const Date taken = at("2023-01-02T03:04:05Z");
  const Date modified = at("2024-06-07T08:09:10Z");
  const struct {
    MediaAsset asset;
    std::string want;
  } cases[] = {
      {assetNamed("both.jpg", taken, modified), "2023-01-02 03:04:05"},
      {assetNamed("modified.jpg", std::nullopt, modified), "2024-06-07 08:09:10"},
      {assetNamed("neither.jpg"), " "},
  };
  // With neither date, both tokens become empty and only the template's space remains.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset.fileName);
    EXPECT_EQ(BurnInText::expand("{date} {time}", &c.asset, 0, 0, StandardRates::fps24), c.want);
  }
}

TEST_F(BurnInTextInZone, DatesUseTheLocalTimeZoneAndWholeSeconds) {
  using F = BurnInText::DateFormat;
  // The .750 must be dropped, not rounded: rounding up would show midnight of the next year.
  const Date newYearsEve = at("2024-12-31T23:59:59.750Z");
  EXPECT_EQ(BurnInText::formatDate(newYearsEve, F::yearMonthDay), "2024-12-31");
  EXPECT_EQ(BurnInText::formatDate(newYearsEve, F::hourMinuteSecond), "23:59:59");
  // Before 1970 the fraction still counts towards the past.
  EXPECT_EQ(BurnInText::formatDate(at("1969-12-31T23:59:59.500Z"), F::hourMinuteSecond),
            "23:59:59");
  // This is the first second of year 1 in UTC, which also checks that the year is padded to four
  // digits.
  EXPECT_EQ(BurnInText::formatDate(Date::fromUnixSeconds(-62135596800.0), F::yearMonthDay),
            "0001-01-01");

  // POSIX zone strings count the offset westwards, so JST-9 is nine hours ahead of UTC and
  // 23:59:59 becomes 08:59:59 the next day.
  useZone("JST-9");
  EXPECT_EQ(BurnInText::formatDate(newYearsEve, F::yearMonthDay), "2025-01-01");
  EXPECT_EQ(BurnInText::formatDate(newYearsEve, F::hourMinuteSecond), "08:59:59");
  // Three hours behind UTC, so 01:00 on 1 January falls at 22:00 the day before. The angle
  // brackets allow a zone name with a sign and digits.
  useZone("<-03>3");
  EXPECT_EQ(BurnInText::formatDate(at("2024-01-01T01:00:00Z"), F::yearMonthDay), "2023-12-31");
}

TEST_F(BurnInTextInZone, DatesFarBeyondTheCalendarGiveNoText) {
  // All three lie outside the formatter's bound of 1e15 seconds either way, so they are refused
  // before the conversion to time_t, which would be undefined for 1e300.
  for (const double seconds : {1e300, -1e300, 1e17}) {
    SCOPED_TRACE(seconds);
    const MediaAsset photo = assetNamed("far.jpg", Date::fromUnixSeconds(seconds));
    EXPECT_EQ(BurnInText::expand("[{date}|{time}]", &photo, 0, 0, StandardRates::fps24), "[|]");
  }
}

}  // namespace burn_in_text_test
}  // namespace quorvale
