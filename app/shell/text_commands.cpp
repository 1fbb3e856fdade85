/*
 * Finds the text field that has a window's focus by trying one widget cast after another, then
 * runs the command on it through a template, since Qt's field classes share these method names but
 * no base class that declares them.
 */
#include "app/shell/text_commands.hpp"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace quorvale::app {

namespace {

// Runs the command on a field with cut, copy, paste and selectAll; false when it declines.
template <class Field>
bool run(Field& field, bool editable, TextCommand command) {
  switch (command) {
    case TextCommand::cut:
      if (editable) field.cut();
      break;
    case TextCommand::copy:
      field.copy();
      break;
    case TextCommand::paste:
      if (editable) field.paste();
      break;
    case TextCommand::selectAll:
      // Declining here makes the caller see false, so it can select all in the window instead.
      if (!editable) return false;
      field.selectAll();
      break;
  }
  return true;
}

}  // namespace

bool sendToFocusedText(QWidget& window, TextCommand command) {
  QWidget* focus = window.window()->focusWidget();
  if (!focus) return false;
  auto* spin = qobject_cast<QAbstractSpinBox*>(focus);
  auto* line = qobject_cast<QLineEdit*>(focus);
  // The focus can sit on the spin box itself, whose text lives in a child line edit; either one
  // being read-only blocks editing.
  if (spin && !line) line = spin->findChild<QLineEdit*>();
  if (line) return run(*line, !line->isReadOnly() && !(spin && spin->isReadOnly()), command);
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) return run(*rich, !rich->isReadOnly(), command);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
    return run(*plain, !plain->isReadOnly(), command);
  return false;
}

}  // namespace quorvale::app
