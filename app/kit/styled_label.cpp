#include "app/kit/styled_label.hpp"

#include <QLabel>
#include <QPalette>

#include "app/kit/text_scale.hpp"

namespace quorvale::app {

QLabel* styledLabel(double points, QColor colour, FontWeight weight, const QString& name,
                    FontFace face) {
  auto* l = new QLabel;
  if (!name.isEmpty()) l->setObjectName(name);
  l->setFont(KitFonts::font(l, currentSizes().font(points), weight, false, face));
  setLabelColour(l, colour);
  return l;
}

void setLabelColour(QLabel* label, QColor colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace quorvale::app
