#pragma once

// The bin footer's count: "12 items", "3 of 12", each followed by " · 2 selected" when anything
// is selected (hidden selected photos count too). Digits are grouped as the locale groups them.

#include <QLocale>
#include <QString>
#include <cstdint>

namespace quorvale::app {

QString binCountText(std::int64_t visible, std::int64_t total, std::int64_t selected,
                     const QLocale& locale = QLocale());

}  // namespace quorvale::app
