/*
 * Formats the state of live widgets, read at the moment of the call, into text that holds no
 * reference to them afterwards.
 */
#include "devmodes/selfcheck/harness/window_lines.hpp"

#include <fmt/format.h>

#include <QApplication>
#include <QDebug>

#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::selfcheck {

std::string shortClassName(const QObject& object) {
  const std::string name = object.metaObject()->className();
  // The last separator counts: in "quorvale::app::MainWindow" it is at 13, so the cut starts at
  // 15. A name without one comes back whole.
  const std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string windowVisibilityLine(const QWidget& window) {
  return fmt::format("{} \u201c{}\u201d visible={}", shortClassName(window),
                     window.windowTitle().toStdString(), boolText(window.isVisible()));
}

std::string windowSheetLine(const QWidget& window, const QWidget* sheet) {
  return fmt::format("{} \u201c{}\u201d sheet={}", shortClassName(window),
                     window.windowTitle().toStdString(),
                     sheet != nullptr ? shortClassName(*sheet) : std::string("none"));
}

std::string modalWindowText(const QWidget* modal) {
  if (modal == nullptr) return "nil";
  QString text;
  // The temporary QDebug ends with this statement, so its output is in text before the next line
  // reads it.
  QDebug(&text).nospace() << modal;
  return fmt::format("Optional({})", text.toStdString());
}

std::vector<QWidget*> applicationWindows() {
  // Kept in a variable so that begin and end belong to the same list.
  const QWidgetList windows = QApplication::topLevelWidgets();
  return {windows.begin(), windows.end()};
}

}  // namespace quorvale::selfcheck
