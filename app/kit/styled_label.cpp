#include "app/kit/styled_label.hpp"

#include <QFontMetricsF>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "app/kit/text_scale.hpp"

namespace quorvale::app {

namespace {

// Layouts ask a wrapping label for its height at the width of their column, also when the
// label is held narrower by a maximum width: the height of the longer, fewer lines would then
// squeeze the label and everything stacked with it. It answers for the width it will have.
class StyledLabel : public QLabel {
 public:
  using QLabel::QLabel;
  int heightForWidth(int width) const override {
    return QLabel::heightForWidth(std::min(width, maximumWidth()));
  }
};

}  // namespace

LabelStyle capsStyle(QColor colour) {
  return {.points = 11, .colour = colour, .weight = FontWeight::semibold, .tracking = 0.9};
}

QLabel* styledLabel(const QString& text, const LabelStyle& style, QWidget* parent) {
  auto* l = new StyledLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  applyLabelStyle(l, style);
  if (style.followsTextSize) followTextScale(l, [l, style] { applyLabelStyle(l, style); });
  return l;
}

void applyLabelStyle(QLabel* label, const LabelStyle& style) {
  const double points = style.fixedSize ? style.points : currentSizes().font(style.points);
  QFont font = KitFonts::font(label, points, style.weight, false, style.face);
  if (style.tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
  label->setFont(font);
  setLabelColour(label, style.colour);
  label->setWordWrap(style.wrap);
}

QLabel* styledLabel(double points, QColor colour, FontWeight weight, const QString& name,
                    FontFace face) {
  QLabel* l = styledLabel({}, {.points = points, .colour = colour, .weight = weight, .face = face});
  if (!name.isEmpty()) l->setObjectName(name);
  return l;
}

void setLabelColour(QLabel* label, QColor colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

void alignToBaseline(QLabel* label, const QFont& reference) {
  // Both lines are centred in their row, so the label's line sits on the reference line's
  // baseline when its box is moved down by the difference of the two fonts' ascent less
  // descent; a negative difference moves it up.
  const QFontMetricsF referenceMetrics(reference);
  const QFontMetricsF ownMetrics(label->font());
  const int shift =
      static_cast<int>(std::lround((referenceMetrics.ascent() - referenceMetrics.descent()) -
                                   (ownMetrics.ascent() - ownMetrics.descent())));
  label->setContentsMargins(0, std::max(shift, 0), 0, std::max(-shift, 0));
  label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

}  // namespace quorvale::app
