/*
 * Puts the bin footer's count into words, with the numbers written by the given locale.
 */
#include "app/bin/bin_count_text.hpp"

namespace quorvale::app {

QString binCountText(std::int64_t visible, std::int64_t total, std::int64_t selected,
                     const QLocale& locale) {
  auto number = [&](std::int64_t n) { return locale.toString(static_cast<qlonglong>(n)); };
  QString text;
  // Equal counts mean nothing is filtered out; an empty bin also lands here and reads "0 items".
  if (visible == total) {
    text = total == 1 ? QStringLiteral("1 item") : number(total) + QStringLiteral(" items");
  } else {
    text = number(visible) + QStringLiteral(" of ") + number(total);
  }
  if (selected >= 1) text += QStringLiteral(" · ") + number(selected) + QStringLiteral(" selected");
  return text;
}

}  // namespace quorvale::app
