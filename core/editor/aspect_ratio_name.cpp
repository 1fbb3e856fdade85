/*
 * Names a ratio from the table, or writes it out with the smaller side as 1.
 */
#include "core/editor/aspect_ratio_name.hpp"

#include <cmath>

#include "core/editor/number_input.hpp"

namespace quorvale::AspectRatioName {

std::string name(std::int64_t width, std::int64_t height, double tolerance) {
  if (width < 1 || height < 1) return "\u2014";
  const double r = static_cast<double>(width) / static_cast<double>(height);
  // The difference is relative to the row: 1366 × 768 is 1.7786 against 1.7778, so it is 16:9.
  for (const NamedRatio& row : table)
    if (std::fabs(r / row.ratio() - 1.0) <= tolerance) return std::string(row.name);
  if (r >= 1.0) return NumberInput::format(r, 2) + ":1";
  return "1:" + NumberInput::format(1.0 / r, 2);
}

}  // namespace quorvale::AspectRatioName
