#pragma once

// Every alert of the application: a question or a notice with its buttons, shown by the
// window's sheet host in front of whatever the window shows (so it is always answerable), or
// application-modal when there is no window.

#include <QMessageBox>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace quorvale::app {

struct AlertButton {
  QString text;  // empty: the standard button's own text
  QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
  QMessageBox::StandardButton standard = QMessageBox::NoButton;
};

struct Alert {
  QString name;  // the object name tests and the self-check find it by
  QString text;  // the headline, in the body; the window's title names the application
  QString detail;
  QString title = QStringLiteral("Quorvale");
  // Shown as the kit's symbol of its kind; NoIcon shows the application's own icon (the About
  // box).
  QMessageBox::Icon icon = QMessageBox::Warning;
  std::vector<AlertButton> buttons;  // none: OK
  std::optional<std::size_t> defaultButton;
};

// The index of the button that answered, or none when the alert closed otherwise.
using AlertAnswer = std::function<void(std::optional<std::size_t> button)>;

// Shows `alert` over `window` (none: over the application) and calls `answered` once it has
// closed. The alert deletes itself. Its headline wraps rather than being cut, and its buttons
// are the kit's: the default one prominent, a destructive one in the danger colour; Return
// presses the focused one.
QMessageBox* presentAlert(QWidget* window, const Alert& alert, AlertAnswer answered = {});

}  // namespace quorvale::app
