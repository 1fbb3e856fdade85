#pragma once

// Text helpers of the inspector's views.

#include <QString>
#include <string>
#include <string_view>

namespace quorvale::app {

inline QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A count with the locale's digit grouping, as counts in sentences read.
QString groupedCount(long long count);

}  // namespace quorvale::app
