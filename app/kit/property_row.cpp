#include "app/kit/property_row.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "app/kit/accessibility.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

PropertyRow::PropertyRow(const QString& label, QWidget* control, Qt::Alignment alignment,
                         QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(label, this)),
      control_(control),
      layout_(new QHBoxLayout(this)),
      alignment_(alignment & Qt::AlignVertical_Mask) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette p = label_->palette();
  p.setColor(QPalette::WindowText, Theme::textSecondary);
  label_->setPalette(p);
  // The control carries its own accessible name; the label would say it twice.
  setKitAccessibleRole(label_, KitRole::hidden);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(8);
  layout_->addWidget(label_, 0, alignment_ == Qt::AlignTop ? Qt::AlignTop : Qt::AlignVCenter);
  // A control keeps its own width at the leading edge, unless its size policy asks for a
  // share of the row (a text field): then it takes all the width left.
  if (control_)
    layout_->addWidget(
        control_, 1,
        control_->sizePolicy().horizontalStretch() > 0 ? alignment_ : alignment_ | Qt::AlignLeft);
  refresh();
  followTextScale(this, [this] { refresh(); });
}

void PropertyRow::refresh() {
  const Sizes sizes = currentSizes();
  label_->setFont(KitFonts::font(this, sizes.font(11)));
  label_->setFixedWidth(sizes.length(64));
  label_->setContentsMargins(0, alignment_ == Qt::AlignTop ? 3 : 0, 0, 0);
  updateGeometry();
}

// The row height is a floor under the control's own: a minimum set on the widget would replace
// the layout's, and a scrolling inspector, which gives each row its minimum, would cut a taller
// control (the position grid, a caption of several lines) down to one line.
QSize PropertyRow::minimumSizeHint() const {
  const QSize size = QWidget::minimumSizeHint();
  return {size.width(), std::max(size.height(), currentSizes().length(22))};
}

QSize PropertyRow::sizeHint() const {
  const QSize size = QWidget::sizeHint();
  return {size.width(), std::max(size.height(), currentSizes().length(22))};
}

}  // namespace quorvale::app
