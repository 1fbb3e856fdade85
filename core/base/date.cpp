/*
 * Makes dates from the system clock, from RFC 3339 text and from JSON. Text is consumed left to
 * right by a Scanner, range-checked, and turned into a day count from 1970 and then into Unix
 * seconds, which fromUnixSeconds shifts to the 2001 reference. JSON numbers already count from
 * that reference and skip the shift, while JSON strings take the text path.
 */
#include "core/base/date.hpp"

#include <chrono>
#include <cstdint>

namespace quorvale {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: 2000-02-29 becomes year 1999 with
  // doy 365.
  y -= m <= 2;
  // Division truncates toward zero, so 399 is taken off negative years to round down. January of
  // year 0 has y = -1, giving era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February month 11; the -3 wraps in unsigned arithmetic and still
  // lands right. For 1 May, (153 * 2 + 2) / 5 = 61, the days of March and April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr bool isLeap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(std::int64_t y, unsigned m) {
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so it must be 1 to 12; parseRFC3339 tests that first and its ||
  // stops before this call.
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  // Needs exactly count digits. The position moves only on success, but out may be overwritten on
  // failure.
  bool digits(std::size_t count, int& out) {
    if (pos_ + count > text_.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    pos_ += count;
    return true;
  }
  bool literal(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool peekDigit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  bool atEnd() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

Date Date::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return fromUnixSeconds(std::chrono::duration<double>(since).count());
}

std::optional<Date> Date::parseRFC3339(std::string_view text) {
  Scanner s(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!(s.digits(4, year) && s.literal('-') && s.digits(2, month) && s.literal('-') &&
        s.digits(2, day) && s.literal('T') && s.digits(2, hour) && s.literal(':') &&
        s.digits(2, minute) && s.literal(':') && s.digits(2, second)))
    return std::nullopt;
  // Second 60 admits a leap second; it counts as the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 ||
      day > static_cast<int>(daysInMonth(year, static_cast<unsigned>(month))) || hour > 23 ||
      minute > 59 || second > 60)
    return std::nullopt;
  double fraction = 0.0;
  if (s.literal('.')) {
    if (!s.peekDigit()) return std::nullopt;
    double scale = 0.1;
    while (s.peekDigit()) {
      int digit = 0;
      s.digits(1, digit);
      fraction += digit * scale;
      scale /= 10.0;
    }
  }
  int offsetSeconds = 0;
  if (!s.literal('Z')) {
    int sign = 0;
    if (s.literal('+'))
      sign = 1;
    else if (s.literal('-'))
      sign = -1;
    else
      return std::nullopt;
    int offsetHours = 0, offsetMinutes = 0;
    if (!(s.digits(2, offsetHours) && s.literal(':') && s.digits(2, offsetMinutes)))
      return std::nullopt;
    if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
    // Local time is ahead of UTC for a positive offset, so this is subtracted below: 10:20 at
    // +02:00 is 08:20 UTC.
    offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
  }
  if (!s.atEnd()) return std::nullopt;
  const std::int64_t days =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const double unix =
      static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds) +
      fraction;
  return fromUnixSeconds(unix);
}

Decoded<Date> JsonCodec<Date>::decode(const Json& json) {
  if (json.is_number()) {
    const double seconds = json.get<double>();
    // Tested before Finite is built, which would turn bad data into the reference date unnoticed.
    if (!std::isfinite(seconds))
      return decodeFailure(DecodeError::Kind::dataCorrupted, "date is not finite");
    return Date{Finite(seconds)};
  }
  if (!json.is_string()) return decodeFailure(DecodeError::Kind::typeMismatch, "expected a date");
  const auto& text = json.get_ref<const std::string&>();
  if (auto date = Date::parseRFC3339(text)) return *date;
  return decodeFailure(DecodeError::Kind::dataCorrupted, "Unrecognised date " + text);
}

}  // namespace quorvale
