/*
 * Finds the editable fields in the right-hand part of a window, orders them as they are read and
 * types into one by number. Typing first compares the field's current text with what the caller
 * expects, so a shifted number ends in a message instead of an edit to the wrong field. It then
 * pauses after focusing, inserting and pressing Return, to let the window react.
 */
#include "devmodes/selfcheck/editing/field_typing.hpp"

#include <fmt/format.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <cmath>

#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

constexpr double rowTolerance = 3;
constexpr double inspectorColumnStart = 0.72;

// Not transitive: with tops 0, 2 and 4 and lefts 30, 20 and 10, the third comes before the second
// and the second before the first, yet the first comes before the third.
bool before(const Placed& a, const Placed& b) {
  if (std::abs(a.frame.top() - b.frame.top()) > rowTolerance) return a.frame.top() < b.frame.top();
  return a.frame.left() < b.frame.left();
}

QWidget* contentOf(QWidget& window) {
  if (auto* main = qobject_cast<QMainWindow*>(&window)) return main->centralWidget();
  return &window;
}

std::vector<std::string> textsOf(const std::vector<Placed>& fields) {
  std::vector<std::string> texts;
  texts.reserve(fields.size());
  for (const Placed& placed : fields) texts.push_back(placed.field->text().toStdString());
  return texts;
}

void pressReturn(QWidget* target) {
  // There may be no focused widget once the text has gone in.
  if (target == nullptr) return;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(target, &release);
}

}  // namespace

std::vector<Placed> sortInReadingOrder(std::vector<Placed> fields) {
  // An insertion sort: the row tolerance makes the order no strict weak ordering, which the
  // standard sorts require, and an insertion sort is stable with any comparison.
  for (std::size_t i = 1; i < fields.size(); ++i) {
    Placed moving = fields[i];
    std::size_t j = i;
    // Moves past strictly later fields only, so equals keep their order.
    while (j > 0 && before(moving, fields[j - 1])) {
      fields[j] = fields[j - 1];
      --j;
    }
    fields[j] = moving;
  }
  return fields;
}

std::vector<Placed> inspectorFields(QWidget& window) {
  QWidget* content = contentOf(window);
  if (content == nullptr) return {};
  // For a content width of 1000 the column starts at 720, and a field exactly there is left out.
  const double columnStart = inspectorColumnStart * content->width();
  std::vector<Placed> kept;
  for (QLineEdit* field : lineEdits(content)) {
    if (field->isReadOnly() || !field->isEnabled() || !field->isVisibleTo(&window)) continue;
    const QRectF frame(QPointF(field->mapTo(&window, QPoint(0, 0))), QSizeF(field->size()));
    if (frame.left() > columnStart) kept.push_back({field, frame});
  }
  return sortInReadingOrder(std::move(kept));
}

Task<std::optional<std::string>> typeIntoField(const Waits& waits, QPointer<QWidget> window,
                                               int number, std::string expected, std::string text) {
  if (window.isNull() || contentOf(*window) == nullptr) co_return "no content view";
  const std::vector<Placed> fields = inspectorFields(*window);
  if (number < 0 || static_cast<std::size_t>(number) >= fields.size())
    co_return fmt::format("only {} inspector fields: {}", fields.size(), listText(textsOf(fields)));
  // Turns null if the widget is deleted during a pause, which the focus test checks before using
  // it.
  QPointer<QLineEdit> field = fields[static_cast<std::size_t>(number)].field;
  const std::string shown = field->text().toStdString();
  if (shown != expected)
    co_return fmt::format("field {} shows “{}”, expected “{}”; all: {}", number, shown, expected,
                          listText(textsOf(fields)));

  window->activateWindow();
  field->setFocus(Qt::OtherFocusReason);
  co_await settle(waits);
  if (field.isNull() || QApplication::focusWidget() != field.data())
    co_return "the field didn't take focus";
  // Inserting over a full selection replaces the old text and runs the field's validator.
  field->selectAll();
  field->insert(QString::fromStdString(text));
  co_await settle(waits);
  // Return goes to whatever has the focus now, which need not be the field.
  pressReturn(QApplication::focusWidget());
  co_await settle(waits);
  co_await settle(waits);
  co_return std::nullopt;
}

}  // namespace quorvale::devmodes
