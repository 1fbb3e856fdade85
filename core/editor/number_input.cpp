#include "core/editor/number_input.hpp"

#include <fmt/format.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/base/numeric.hpp"

namespace quorvale::NumberInput {
namespace {

// Tab and the Unicode space separators, in UTF-8: what a typed number is trimmed of. Line
// breaks are not among them, so a number followed by one does not read.
constexpr std::array<std::string_view, 18> blanks{
    "\t",     " ",      "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};

std::string_view trimmed(std::string_view text) {
  for (bool changed = true; changed && !text.empty();) {
    changed = false;
    for (std::string_view blank : blanks) {
      if (text.starts_with(blank)) {
        text.remove_prefix(blank.size());
        changed = true;
      }
      if (text.ends_with(blank)) {
        text.remove_suffix(blank.size());
        changed = true;
      }
    }
  }
  return text;
}

// Only ASCII letters matter: the suffixes, exponents, hexadecimal digits and the names of
// infinity and NaN are all ASCII, and no other character can make the text read.
std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    out.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return out.append(text);
}

// The C library's conversion under the C locale, so a German process locale changes nothing.
class CLocale {
 public:
  CLocale() : handle_(newlocale(LC_ALL_MASK, "C", locale_t{})) {}
  ~CLocale() {
    if (handle_ != locale_t{}) freelocale(handle_);
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;
  locale_t get() const { return handle_; }

 private:
  locale_t handle_;
};

std::optional<double> readWhole(const std::string& text) {
  static const CLocale cLocale;
  if (text.empty() || cLocale.get() == locale_t{}) return std::nullopt;
  // strtod would skip leading white space; a typed number may not start with any.
  const char first = text.front();
  if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, cLocale.get());
  // Anything left over (an embedded NUL included) means the text is not one number.
  if (end != text.c_str() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parse(std::string_view text) {
  std::string s = asciiLowered(trimmed(text));
  for (std::string_view suffix : suffixes) {
    if (std::string_view(s).ends_with(suffix)) {
      s.resize(s.size() - suffix.size());
      break;
    }
  }
  s = std::string(trimmed(s));
  if (s.find('.') == std::string::npos && std::count(s.begin(), s.end(), ',') == 1)
    s = replacingAll(s, ",", ".");
  s = replacingAll(s, "\u2212", "-");
  if (s.starts_with('+')) s.erase(0, 1);
  return readWhole(s);
}

std::optional<double> parseClamped(std::string_view text, double lower, double upper) {
  const std::optional<double> value = parse(text);
  if (!value) return std::nullopt;
  double lo = std::isnan(lower) ? -std::numeric_limits<double>::infinity() : lower;
  double hi = std::isnan(upper) ? std::numeric_limits<double>::infinity() : upper;
  if (lo > hi) std::swap(lo, hi);
  return clamped(*value, lo, hi);
}

std::optional<std::int64_t> parseCount(std::string_view text, std::int64_t lower,
                                       std::int64_t upper) {
  const std::optional<double> value = parse(text);
  if (!value) return std::nullopt;
  if (lower > upper) std::swap(lower, upper);
  const std::int64_t lo = clamped(lower, -maximumCount, maximumCount);
  const std::int64_t hi = clamped(upper, -maximumCount, maximumCount);
  return clamped(roundedToInt64(*value), lo, hi);
}

std::string format(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  // Past 340 places no double has a digit left to show; the cap keeps the text bounded.
  const int d = std::clamp(decimals, 0, 340);
  const double scale = std::pow(10.0, d);
  const double scaled = value * scale;
  // When the scale overflows, rounding to that many places leaves the value as it is.
  double r = std::isfinite(scaled) ? std::round(scaled) / scale : value;
  if (r == 0.0) r = 0.0;  // no "-0"
  if (r == std::trunc(r)) {
    if (std::fabs(r) < 9223372036854775808.0)
      return fmt::format("{}", static_cast<std::int64_t>(r));
    return fmt::format("{:.0f}", r);
  }
  std::string text = fmt::format("{:.{}f}", r, d);
  const std::size_t last = text.find_last_not_of('0');
  text.erase(last + 1);
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace quorvale::NumberInput
