#include "app/kit/sheet_frame.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/painting.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

// The 1-point rule between a band and the body.
QWidget* separatorLine() {
  QWidget* line = filled(new QWidget, Theme::separator);
  line->setFixedHeight(1);
  return line;
}

// A raised bar `height` points high (scaled) holding `row`, inset by `margin` at both ends.
QWidget* band(int height, int margin, int spacing, QHBoxLayout* row) {
  QWidget* bar = filled(new QWidget, Theme::raised);
  bar->setFixedHeight(currentSizes().length(height));
  bar->setLayout(row);
  row->setContentsMargins(margin, 0, margin, 0);
  row->setSpacing(spacing);
  return bar;
}

}  // namespace

SheetFrame::SheetFrame(QDialog& sheet, const QString& title, const SheetFrameMeasures& measures)
    : SheetFrame(sheet, sheet, title, measures) {}

SheetFrame::SheetFrame(QDialog& sheet, QWidget& host, const QString& title,
                       const SheetFrameMeasures& measures)
    : sheet_(sheet), measures_(measures) {
  if (measures.width > 0) sheet.setFixedWidth(currentSizes().length(measures.width));
  filled(&sheet, Theme::panel);

  column_ = new QVBoxLayout(&host);
  title_ = styledLabel(measures.titlePoints, Theme::textPrimary, FontWeight::semibold);
  title_->setText(title);
  // The body shares the column's spacing, so its rows sit as if laid in the column itself.
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(measures.spacing);
  footer_ = new QHBoxLayout;
  footer_->addStretch();

  if (!measures.bands) {
    const int m = measures.margin;
    column_->setContentsMargins(m, m, m, m);
    column_->setSpacing(measures.spacing);
    column_->addWidget(title_);
    column_->addLayout(body_);
    column_->addLayout(footer_);
    return;
  }

  const SheetBands& bands = *measures.bands;
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  headerRow_ = new QHBoxLayout;
  if (bands.subtitle == SubtitlePlacement::trailing) {
    headerRow_->addWidget(title_);
    headerRow_->addStretch();
  } else {
    // The title and its subtitle stay together, centred in the bar, whatever height the bar
    // has to spare.
    titles_ = new QVBoxLayout;
    titles_->setSpacing(bands.subtitleGap);
    titles_->addStretch(1);
    titles_->addWidget(title_);
    titles_->addStretch(1);
    headerRow_->addLayout(titles_, 1);
  }
  column_->addWidget(band(bands.headerHeight, measures.margin, bands.headerSpacing, headerRow_));
  column_->addWidget(separatorLine());
  column_->addLayout(body_);
  column_->addWidget(separatorLine());
  column_->addWidget(band(bands.footerHeight, measures.margin, bands.footerSpacing, footer_));
}

QLabel* SheetFrame::subtitle() {
  if (subtitle_) return subtitle_;
  subtitle_ = styledLabel(measures_.subtitlePoints, Theme::textSecondary);
  if (titles_) {
    subtitle_->setWordWrap(true);
    titles_->insertWidget(titles_->indexOf(title_) + 1, subtitle_);
  } else if (headerRow_) {
    headerRow_->addWidget(subtitle_);
  } else {
    subtitle_->setWordWrap(true);
    column_->insertWidget(1, subtitle_);
  }
  return subtitle_;
}

void SheetFrame::setHeaderMark(QWidget* mark) {
  Q_ASSERT(headerRow_ != nullptr);
  if (headerRow_) headerRow_->insertWidget(0, mark);
}

QWidget* SheetFrame::addFooterLeading(QWidget* widget) {
  footer_->insertWidget(leading_++, widget);
  if (auto* button = qobject_cast<QPushButton*>(widget)) button->setAutoDefault(false);
  return widget;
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
