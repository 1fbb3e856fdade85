#pragma once

// Text helpers of the inspector's views.

#include <QString>

#include "app/platform/qt_text.hpp"

namespace quorvale::app {

// A count with the locale's digit grouping, as counts in sentences read.
QString groupedCount(long long count);

}  // namespace quorvale::app
