/*
 * Paints a one-unit line by filling a bare widget's background; it comes back without a parent,
 * for the caller to place.
 */
#include "app/sheets/sheet_label.hpp"

#include <QPalette>
#include <QWidget>

#include "app/kit/theme.hpp"

namespace quorvale::app {

QWidget* separatorLine() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, Theme::separator);
  line->setPalette(palette);
  return line;
}

}  // namespace quorvale::app
