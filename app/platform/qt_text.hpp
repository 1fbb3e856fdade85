#pragma once

// The core's texts are UTF-8 in std::string; Qt's are QString. One conversion for all of them.

#include <QString>
#include <string_view>

namespace quorvale::app {

// UTF-8 text (a std::string, a literal, a view) as Qt's text. Back the other way is Qt's own
// QString::toStdString, which writes UTF-8 too.
inline QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorvale::app
