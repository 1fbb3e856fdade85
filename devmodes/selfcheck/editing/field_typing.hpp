#pragma once

// Typing into the inspector's number and text fields as a user does: the n-th editable field
// of the inspector column in reading order, checked for the text it shows first, focused,
// its whole content replaced and committed with Return.

#include <QLineEdit>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

// A field with its rectangle in the window's coordinates (y down).
struct Placed {
  QLineEdit* field = nullptr;
  QRectF frame;
};

// Top edges more than 3 px apart: the higher first; otherwise one row, left to right. Stable:
// fields with the same place keep their order.
std::vector<Placed> sortInReadingOrder(std::vector<Placed> fields);

// The inspector column of the window: the content's text fields that take typing, are enabled
// and would show with the window, and whose left edge lies beyond 0.72 of the content's width;
// in reading order. Empty without a content widget.
std::vector<Placed> inspectorFields(QWidget& window);

// Nothing when the text went in and Return was pressed, else why not ("no content view",
// "only N inspector fields: […]", "field N shows “…”, expected “…”; all: […]", "the field
// didn't take focus"). Whether the field accepts the text is for the caller to judge.
selfcheck::Task<std::optional<std::string>> typeIntoField(const selfcheck::Waits& waits,
                                                          QPointer<QWidget> window, int number,
                                                          std::string expected, std::string text);

}  // namespace quorvale::devmodes
