/*
 * Sorts the focused widget into a FocusKind and decides from the kind and the key whether the key
 * stays with that widget. focusKind looks first for a kind stored by setFocusKind as a dynamic
 * property and then falls back on the Qt class. takesKey never sees the widget, so a self-painted
 * control gets its keys only through a declared kind.
 */
#include "app/keys/focus_keys.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "app/keys/key_router.hpp"

namespace quorvale::app {

namespace {

constexpr const char* kindProperty = "focusKind";

// Only push buttons and tool buttons are asked for a menu; another kind of button counts as a
// plain one.
bool opensMenu(const QAbstractButton* button) {
  if (const auto* push = qobject_cast<const QPushButton*>(button)) return push->menu() != nullptr;
  if (const auto* tool = qobject_cast<const QToolButton*>(button)) return tool->menu() != nullptr;
  return false;
}

}  // namespace

void setFocusKind(QWidget* widget, FocusKind kind) {
  widget->setProperty(kindProperty, static_cast<int>(kind));
}

FocusKind focusKind(const QWidget* widget) {
  if (widget == nullptr) return FocusKind::none;
  // A declared kind wins over the class, and a declared none counts too, because the test is
  // whether the property exists and not whether it is zero.
  if (const QVariant declared = widget->property(kindProperty); declared.isValid())
    return static_cast<FocusKind>(declared.toInt());
  // Has to come before the class tests below, where an editable QLineEdit would match as a chooser
  // and lose its letter keys.
  if (isEditableField(widget)) return FocusKind::field;
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    return opensMenu(button) ? FocusKind::chooser : FocusKind::button;
  // Read-only text still moves its cursor and scrolls by the arrows.
  if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
      qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
      qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QLineEdit*>(widget))
    return FocusKind::chooser;
  return FocusKind::none;
}

bool takesKey(FocusKind kind, int key, Qt::KeyboardModifiers modifiers) {
  // Chords belong to the menus and the shortcuts, whatever has the focus.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  switch (kind) {
    case FocusKind::none:
    case FocusKind::canvas:
      return false;
    case FocusKind::field:
      return true;
    case FocusKind::button:
      // Shift+Space is not a button's key, whereas a chooser keeps its keys with Shift held, such
      // as Shift+Left.
      return press && !(modifiers & Qt::ShiftModifier);
    case FocusKind::chooser:
      switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
          return true;
        default:
          return press;
      }
  }
  return false;
}

}  // namespace quorvale::app
