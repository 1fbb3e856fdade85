#include "app/kit/number_field.hpp"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "app/kit/field_well.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/panel.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "core/editor/number_input.hpp"

namespace quorvale::app {

namespace {

constexpr int inset = 5;
constexpr int unitGap = 2;

}  // namespace

NumberField::NumberField(const QString& label, QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("inspector.field.") + label);
  setAccessibleName(label);
  setFrame(false);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::transparent);
  // A field that can't be changed reads as its disabled neighbours do.
  p.setColor(QPalette::Text, Theme::textPrimary);
  p.setColor(QPalette::Disabled, QPalette::Text, Theme::textTertiary);
  p.setColor(QPalette::Highlight, Theme::withOpacity(Theme::accent, 0.45));
  p.setColor(QPalette::HighlightedText, Theme::textPrimary);
  setPalette(p);
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!edited_) valueWhenTyped_ = value_;
    edited_ = true;
  });
  refreshStyle();
  followTextScale(this, [this] { refreshStyle(); });
}

NumberField::~NumberField() {
  // Whatever was typed and not committed goes with the field.
  onCommit_ = nullptr;
  edited_ = false;
}

QString NumberField::formatted(double value) const {
  if (format_) return format_(value);
  return QString::fromStdString(NumberInput::format(value, decimals_));
}

QString NumberField::restingText() const {
  const auto v = value_.value();
  return v ? formatted(*v) : QString();
}

bool NumberField::isMixedIdle() const {
  return value_.isMixed() && text().isEmpty() && !hasFocus();
}

void NumberField::showText(const QString& text) {
  // A field tabbed into keeps its text selected while the value it shows moves on, so what is
  // typed next replaces it.
  const bool allSelected = hasFocus() && !this->text().isEmpty() && selectedText() == this->text();
  if (text != this->text()) setText(text);
  if (allSelected) selectAll();
  edited_ = false;
  setAccessibleDescription(isMixedIdle() ? QStringLiteral("Mixed") : text);
  update();
}

void NumberField::setValue(Mixed<double> value) {
  // Typed text is left alone; a focused field with nothing typed follows the value. The same
  // value again still replaces a committed number that its owner did not take.
  if (value == value_) {
    if ((!hasFocus() || !edited_) && text() != restingText()) showText(restingText());
    return;
  }
  value_ = std::move(value);
  if (!hasFocus() || !edited_) showText(restingText());
  refreshStyle();
}

void NumberField::setUnit(const QString& unit) {
  if (unit == unit_) return;
  unit_ = unit;
  refreshStyle();
}

void NumberField::setDecimals(int decimals) {
  decimals_ = decimals;
  if (!hasFocus()) showText(restingText());
}

void NumberField::setRange(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  lo_ = std::isnan(lo) ? -HUGE_VAL : lo;
  hi_ = std::isnan(hi) ? HUGE_VAL : hi;
}

void NumberField::setBaseWidth(int points) {
  baseWidth_ = points;
  updateGeometry();
}

void NumberField::setParse(Parse parse) {
  parse_ = std::move(parse);
}

void NumberField::setFormat(Format format) {
  format_ = std::move(format);
  if (!hasFocus()) showText(restingText());
}

void NumberField::setOnCommit(Commit commit) {
  // Typed text belongs to the items it was typed for.
  if (edited_) {
    commitTo(onCommit_, valueWhenTyped_);
    showText(restingText());
  }
  onCommit_ = std::move(commit);
}

void NumberField::commit() {
  commitTo(onCommit_, value_);
}

void NumberField::commitTo(const Commit& target, const Mixed<double>& against) {
  const QString typed = text();
  // A field with a parser of its own reads only what that parser reads.
  const std::optional<double> x = parse_ ? parse_(typed) : NumberInput::parse(typed.toStdString());
  if (!x || !std::isfinite(*x)) {
    showText(restingText());
    return;
  }
  double c = *x;
  if (c < lo_) c = lo_;
  if (c > hi_) c = hi_;
  const auto v = against.value();
  const bool same = v && formatted(*v) == formatted(c);
  showText(formatted(c));
  if (!same && target) {
    // The caller may rebind or destroy the field from inside; call a copy.
    const Commit call = target;
    call(c);
  }
}

int NumberField::unitWidth() const {
  if (unit_.isEmpty() || isMixedIdle()) return 0;
  const QFont& font = KitFonts::font(this, currentSizes().font(10));
  return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(unit_)));
}

void NumberField::refreshStyle() {
  const Sizes sizes = currentSizes();
  setFont(KitFonts::font(this, sizes.font(11), FontWeight::regular, false, FontFace::digits));
  const int unit = unitWidth();
  setTextMargins(inset - 1, 0, inset + (unit > 0 ? unit + unitGap : 0) - 1, 0);
  updateGeometry();
  update();
}

QSize NumberField::sizeHint() const {
  const Sizes sizes = currentSizes();
  return {sizes.length(baseWidth_), sizes.length(20)};
}

QSize NumberField::minimumSizeHint() const {
  const Sizes sizes = currentSizes();
  return {std::min(sizes.length(baseWidth_), sizes.length(38)), sizes.length(20)};
}

void NumberField::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    paintFieldWell(painter, QRectF(rect()), 4, hasFocus());
    const Sizes sizes = currentSizes();
    const QRectF inner = QRectF(rect()).adjusted(inset, 0, -inset, 0);
    if (isMixedIdle()) {
      painter.setFont(KitFonts::font(this, sizes.font(11), FontWeight::regular, true));
      painter.setPen(Theme::textTertiary);
      painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       QStringLiteral("Mixed"));
    } else if (!unit_.isEmpty()) {
      painter.setFont(KitFonts::font(this, sizes.font(10)));
      painter.setPen(Theme::textTertiary);
      painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, unit_);
    }
  }
  QLineEdit::paintEvent(event);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    commit();
    // The panel the field sits in takes the focus, so its keys work again and Tab goes on
    // from there; a field in no panel keeps it, ready for the next number.
    QWidget* panel = parentWidget();
    while (panel != nullptr && qobject_cast<Panel*>(panel) == nullptr)
      panel = panel->parentWidget();
    if (panel != nullptr) {
      // Which commits once more, silently.
      static_cast<Panel*>(panel)->takeFocusFrom(this);
    } else {
      selectAll();
    }
    event->accept();
    return;
  }
  // Escape takes typed text back to the value; with nothing typed it goes on to the window.
  if (event->key() == Qt::Key_Escape && !event->modifiers() && edited_) {
    showText(restingText());
    selectAll();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void NumberField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  refreshStyle();
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
      reason == Qt::ShortcutFocusReason)
    selectAll();
}

void NumberField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  commit();
  refreshStyle();
}

}  // namespace quorvale::app
