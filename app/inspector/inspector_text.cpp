/*
 * Turns a count into text with QLocale's default-locale digit grouping.
 */
#include "app/inspector/inspector_text.hpp"

#include <QLocale>

namespace quorvale::app {

QString groupedCount(long long count) {
  return QLocale().toString(count);
}

}  // namespace quorvale::app
