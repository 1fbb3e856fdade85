#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/base/numeric.hpp"
#include "core/media/metadata_reader.hpp"

namespace quorvale::MetadataReader {

namespace {

// The first six runs of ASCII digits; a run too long for 64 bits saturates (and then fails
// the checks). Bytes of other UTF-8 scalars are never ASCII digits, so bytes will do.
std::optional<std::array<std::int64_t, 6>> digitRuns(std::string_view text) {
  std::array<std::int64_t, 6> runs{};
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size() && count < runs.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = saturatingAdd(saturatingMul(value, 10), text[i] - '0');
    }
    runs[count++] = value;
  }
  if (count < runs.size()) return std::nullopt;
  return runs;
}

std::optional<Date> dateFromComponents(const std::array<std::int64_t, 6>& c,
                                       const icu::TimeZone& zone) {
  const auto [year, month, day, hour, minute, second] = c;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(zone, status);
  if (U_FAILURE(status)) return std::nullopt;
  // Years beyond the calendar's range (some 144,000) give no date rather than a wrapped one.
  if (year > calendar.getMaximum(UCAL_YEAR)) return std::nullopt;
  calendar.clear();
  calendar.setLenient(true);  // 31 April is 1 May, second 60 the next minute
  calendar.set(static_cast<std::int32_t>(year), static_cast<std::int32_t>(month - 1),
               static_cast<std::int32_t>(day), static_cast<std::int32_t>(hour),
               static_cast<std::int32_t>(minute), static_cast<std::int32_t>(second));
  const UDate milliseconds = calendar.getTime(status);
  if (U_FAILURE(status) || !std::isfinite(milliseconds)) return std::nullopt;
  return Date::fromUnixSeconds(milliseconds / 1000.0);
}

}  // namespace

std::optional<Date> parseEXIFDate(std::string_view text, std::string_view timeZone) {
  const auto runs = digitRuns(text);
  if (!runs) return std::nullopt;
  // An unknown identifier gives ICU's "Etc/Unknown", which keeps no offset: UTC.
  const std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
          icu::StringPiece(timeZone.data(), static_cast<std::int32_t>(timeZone.size())))));
  if (!zone) return std::nullopt;
  return dateFromComponents(*runs, *zone);
}

std::optional<Date> parseEXIFDate(std::string_view text) {
  const auto runs = digitRuns(text);
  if (!runs) return std::nullopt;
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  if (!zone) return std::nullopt;
  return dateFromComponents(*runs, *zone);
}

}  // namespace quorvale::MetadataReader
