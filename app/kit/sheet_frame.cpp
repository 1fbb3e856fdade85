#include "app/kit/sheet_frame.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/kit/painting.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

// A raised band, with the separator over its top row when it carries one.
class Band : public QWidget {
 public:
  Band(bool ruleOnTop, QWidget* parent) : QWidget(parent), ruleOnTop_(ruleOnTop) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::raised);
    if (ruleOnTop_) painter.fillRect(QRect(0, 0, width(), 1), Theme::separator);
  }

 private:
  bool ruleOnTop_;
};

// A sheet's body: its rows whole wherever the sheet is as tall as they are, scrolled where a
// small screen holds the sheet lower (the header and the footer with its buttons stay in view).
// It measures as its rows do, height for width included, but can be held lower than they are.
class SheetBody : public QScrollArea {
 public:
  explicit SheetBody(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("sheetBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);  // the rows take the keys; a focused row scrolls into view
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("sheetBodyRows"));
    rows->setAutoFillBackground(false);
    setWidget(rows);
  }

  QSize sizeHint() const override { return widget()->sizeHint(); }
  QSize minimumSizeHint() const override {
    const QSize rows = widget()->minimumSizeHint();
    return {rows.width(), std::min(rows.height(), currentSizes().length(lowest))};
  }
  bool hasHeightForWidth() const override { return widget()->hasHeightForWidth(); }
  int heightForWidth(int width) const override { return widget()->heightForWidth(width); }

 private:
  static constexpr int lowest = 120;  // points: a few rows stay in view however small the screen
};

// The layout of a new scrolled body in `surface`'s column.
QVBoxLayout* addBody(QWidget& surface, QVBoxLayout& column, int stretch) {
  auto* body = new SheetBody(&surface);
  column.addWidget(body, stretch);
  auto* rows = new QVBoxLayout(body->widget());
  rows->setContentsMargins(0, 0, 0, 0);
  return rows;
}

QWidget* separatorRow(QWidget* parent) {
  QWidget* line = filled(new QWidget(parent), Theme::separator);
  line->setFixedHeight(1);
  return line;
}

}  // namespace

SheetFrame::SheetFrame(QDialog& sheet, const QString& title, const SheetFrameMeasures& measures)
    : sheet_(sheet), measures_(measures) {
  if (measures.width > 0) sheet.setFixedWidth(currentSizes().length(measures.width));
  filled(&sheet, Theme::panel);
  // The sheet's window is named after it, not after the application.
  if (sheet.windowTitle().isEmpty()) sheet.setWindowTitle(title);

  column_ = new QVBoxLayout(&sheet);
  const int m = measures.margin;
  column_->setContentsMargins(m, m, m, m);
  column_->setSpacing(measures.spacing);
  title_ = styledLabel(measures.titlePoints, Theme::textPrimary, FontWeight::semibold);
  title_->setText(title);
  column_->addWidget(title_);
  // The body shares the column's spacing, so its rows sit as if laid in the column itself.
  body_ = addBody(sheet, *column_, 0);
  body_->setSpacing(measures.spacing);
  footer_ = new QHBoxLayout;
  footer_->addStretch();
  column_->addLayout(footer_);
}

SheetFrame::SheetFrame(QWidget& surface, const QString& title, const SheetBandMeasures& measures)
    : sheet_(surface), bands_(measures) {
  const Sizes sizes = currentSizes();
  if (measures.width > 0) surface.setFixedWidth(sizes.length(measures.width));
  filled(&surface, Theme::panel);
  column_ = new QVBoxLayout(&surface);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  title_ = styledLabel(title, {.points = measures.titlePoints,
                               .colour = Theme::textPrimary,
                               .weight = FontWeight::semibold});
  title_->setAccessibleName(title);
  if (measures.headerHeight > 0) {
    auto* band = new Band(false, &surface);
    band->setFixedHeight(sizes.length(measures.headerHeight));
    headerBand_ = new QHBoxLayout(band);
    const QMargins& m = measures.headerMargins;
    headerBand_->setContentsMargins(m.left(), 0, m.right(), 0);
    headerBand_->setSpacing(12);
    if (measures.subtitleUnderTitle) {
      // The title and its subtitle stay together, centred in the band, whatever height the
      // band has to spare.
      bandTitles_ = new QVBoxLayout;
      bandTitles_->setSpacing(0);
      bandTitles_->addStretch(1);
      bandTitles_->addWidget(title_);
      bandTitles_->addStretch(1);
      headerBand_->addLayout(bandTitles_, 1);
    } else {
      headerBand_->addWidget(title_);
    }
    column_->addWidget(band);
    column_->addWidget(separatorRow(&surface));
  } else {
    header_ = new QVBoxLayout;
    header_->setContentsMargins(measures.headerMargins);
    header_->setSpacing(0);
    header_->addWidget(title_);
    column_->addLayout(header_);
  }
  body_ = addBody(surface, *column_, 1);
  body_->setContentsMargins(measures.bodyMargins);
  if (!measures.footerRuleOverBand) column_->addWidget(separatorRow(&surface));
  auto* band = new Band(measures.footerRuleOverBand, &surface);
  band->setFixedHeight(sizes.length(measures.footerHeight));
  footer_ = new QHBoxLayout(band);
  footer_->setContentsMargins(measures.footerInset, 0, measures.footerInset, 0);
  if (measures.footerSpacing >= 0) footer_->setSpacing(measures.footerSpacing);
  footer_->addStretch(1);
  column_->addWidget(band);
}

QLabel* SheetFrame::subtitle() {
  if (!subtitle_ && bands_) {
    subtitle_ = styledLabel({}, {.points = bands_->subtitlePoints, .colour = Theme::textSecondary});
    if (bandTitles_) {
      subtitle_->setWordWrap(true);
      bandTitles_->insertSpacing(2, bands_->subtitleGap);
      bandTitles_->insertWidget(3, subtitle_);
    } else if (headerBand_) {
      subtitle_->setAlignment(Qt::AlignRight);
      alignToBaseline(subtitle_, title_->font());
      headerBand_->addStretch(1);
      headerBand_->addWidget(subtitle_);
    } else {
      subtitle_->setWordWrap(true);
      header_->addSpacing(bands_->subtitleGap);
      header_->addWidget(subtitle_);
    }
  }
  if (!subtitle_) {
    subtitle_ = styledLabel(measures_.subtitlePoints, Theme::textSecondary);
    subtitle_->setWordWrap(true);
    column_->insertWidget(1, subtitle_);
  }
  return subtitle_;
}

void SheetFrame::addFooterItem(QWidget* item) {
  footer_->insertWidget(footerItems_++, item);
}

void SheetFrame::addAboveTitle(QLayout* row, int gap) {
  header_->insertLayout(titleIndex_, row);
  header_->insertSpacing(titleIndex_ + 1, gap);
  titleIndex_ += 2;
}

void SheetFrame::addAboveTitle(QWidget* row, int gap) {
  header_->insertWidget(titleIndex_, row);
  header_->insertSpacing(titleIndex_ + 1, gap);
  titleIndex_ += 2;
}

void SheetFrame::setHeaderMark(QWidget* mark) {
  Q_ASSERT(headerBand_ != nullptr);
  if (headerBand_) headerBand_->insertWidget(0, mark);
}

QPushButton* SheetFrame::addButton(QPushButton* button, SheetButtonRole role) {
  footer_->addWidget(button);
  if (role == SheetButtonRole::defaultAction) {
    button->setDefault(true);
  } else {
    button->setAutoDefault(false);
  }
  // The dialog is looked up at the click, so a surface put into its sheet later still closes it.
  if (role == SheetButtonRole::cancel) {
    QObject::connect(button, &QPushButton::clicked, button, [button] {
      if (auto* dialog = qobject_cast<QDialog*>(button->window())) dialog->reject();
    });
  }
  return button;
}

}  // namespace quorvale::app
