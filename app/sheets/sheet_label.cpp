#include "app/sheets/sheet_label.hpp"

#include <QLabel>
#include <QPalette>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

QLabel* sheetLabel(const QString& name, double points, QColor colour, bool bold) {
  auto* l = new QLabel;
  if (!name.isEmpty()) l->setObjectName(name);
  l->setFont(KitFonts::font(l, currentSizes().font(points),
                            bold ? FontWeight::semibold : FontWeight::regular));
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, colour);
  l->setPalette(palette);
  return l;
}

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
