/*
 * Formats a byte count as short text. Counts below a thousand are written out in bytes; larger
 * ones walk up the unit table until the rounded number stays under a thousand. The sign is set
 * aside first and put back in front, so negative counts round like positive ones.
 */
#include "core/base/byte_count_text.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string_view>

namespace quorvale {

namespace {

struct Unit {
  std::string_view name;
  double size;
  int decimals;
};

constexpr std::array<Unit, 6> units{{{"KB", 1e3, 0},
                                     {"MB", 1e6, 1},
                                     {"GB", 1e9, 2},
                                     {"TB", 1e12, 2},
                                     {"PB", 1e15, 2},
                                     {"EB", 1e18, 2}}};

std::string withoutTrailingZeros(std::string text) {
  // Whole numbers leave early, otherwise "840" would lose its last digit.
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::string byteCountText(std::int64_t bytes) {
  if (bytes == 0) return "Zero KB";
  const bool negative = bytes < 0;
  // The magnitude as a double: exact below 2^53, and sizes beyond that round anyway.
  const double magnitude = negative ? -static_cast<double>(bytes) : static_cast<double>(bytes);
  const std::string sign = negative ? "-" : "";
  if (magnitude < 1000) {
    return fmt::format("{}{} {}", sign, static_cast<std::int64_t>(magnitude),
                       magnitude == 1 ? "byte" : "bytes");
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Unit& unit = units[i];
    const double scale = std::pow(10.0, unit.decimals);
    // Rounding happens before the unit is settled: 999,600 bytes round to 1000 in KB and move on,
    // then to 1.0 in MB, which reads "1 MB".
    const double shown = std::round(magnitude / unit.size * scale) / scale;
    // A value that rounds up to a thousand reads in the next unit ("1 MB", not "1000 KB").
    if (shown >= 1000 && i + 1 < units.size()) continue;
    return sign + withoutTrailingZeros(fmt::format("{:.{}f}", shown, unit.decimals)) + " " +
           std::string(unit.name);
  }
  // Not reached, since the last unit returns whatever its value; it only gives each path a result.
  return {};
}

}  // namespace quorvale
