#include "app/kit/sheet_frame.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

SheetFrame::SheetFrame(QDialog& sheet, const QString& title, const SheetFrameMeasures& measures)
    : sheet_(sheet), measures_(measures) {
  if (measures.width > 0) sheet.setFixedWidth(currentSizes().length(measures.width));
  sheet.setAutoFillBackground(true);
  QPalette palette = sheet.palette();
  palette.setColor(QPalette::Window, Theme::panel);
  sheet.setPalette(palette);

  column_ = new QVBoxLayout(&sheet);
  const int m = measures.margin;
  column_->setContentsMargins(m, m, m, m);
  column_->setSpacing(measures.spacing);
  title_ = styledLabel(measures.titlePoints, Theme::textPrimary, FontWeight::semibold);
  title_->setText(title);
  column_->addWidget(title_);
  // The body shares the column's spacing, so its rows sit as if laid in the column itself.
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(measures.spacing);
  column_->addLayout(body_);
  footer_ = new QHBoxLayout;
  footer_->addStretch();
  column_->addLayout(footer_);
}

QLabel* SheetFrame::subtitle() {
  if (!subtitle_) {
    subtitle_ = styledLabel(measures_.subtitlePoints, Theme::textSecondary);
    subtitle_->setWordWrap(true);
    column_->insertWidget(1, subtitle_);
  }
  return subtitle_;
}

QPushButton* SheetFrame::addButton(QPushButton* button, SheetButtonRole role) {
  footer_->addWidget(button);
  if (role == SheetButtonRole::defaultAction) {
    button->setDefault(true);
  } else {
    button->setAutoDefault(false);
  }
  if (role == SheetButtonRole::cancel) {
    QObject::connect(button, &QPushButton::clicked, &sheet_, &QDialog::reject);
  }
  return button;
}

}  // namespace quorvale::app
