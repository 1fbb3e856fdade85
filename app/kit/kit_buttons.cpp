/*
 * Paints and sizes the kit's bar buttons, icon buttons, toggles, switch and small text buttons
 * itself. Construction makes each control a Tab stop and has it follow the text scale. After that,
 * sizeHint and paintEvent both read currentSizes(), so the room a control asks for and what it
 * draws come from the same scaled numbers. Setters store state and ask for a repaint; paintEvent
 * then picks the colours from that state and draws the focus ring last, over everything else. The
 * toggle and the switch also publish their state to assistive technology whenever it changes.
 */
#include "app/kit/kit_buttons.hpp"

#include <QPainter>
#include <QVariantAnimation>

#include "app/kit/accessibility.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

// A disabled button can still lie under the mouse, so the enabled test keeps it from lighting up
// as if it could be pressed.
bool pointerOver(const QAbstractButton* button) {
  return button->isEnabled() && button->underMouse();
}

}  // namespace

BarButton::BarButton(const QString& title, bool prominent, QWidget* parent)
    : QPushButton(title, parent), prominent_(prominent) {
  // Has Qt repaint the button when the pointer enters or leaves; paintEvent reads pointerOver and
  // would otherwise depend on some other repaint to show or clear the hover fill.
  setAttribute(Qt::WA_Hover);
  takeKeyboardFocus(this);
  // Return and Space press the focused button (keyboard_focus.hpp); taking the focus never
  // makes it the sheet's default, which stays the button the sheet named.
  setAutoDefault(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(title);
  followTextScale(this);
}

QSize BarButton::sizeHint() const {
  const Sizes sizes = currentSizes();
  // Must be the same font as in paintEvent, weight included: semibold text measured as medium
  // would come out too narrow for its button.
  const QFont& f = KitFonts::font(this, sizes.font(fontPoints()),
                                  prominent_ ? FontWeight::semibold : FontWeight::medium);
  // Rounded up at the end so a fraction is never cut off. Text 41.3 wide with padding 10 and a
  // symbol of 12 gives 41.3 + 20 + 12 + 5 = 78.3, so 79. The gap of 5 doesn't scale and has to
  // match the one in paintEvent.
  double w = QFontMetricsF(f).horizontalAdvance(text()) + 2 * padding();
  if (!symbol().empty()) w += sizes.font(symbolPoints()) + 5;
  return {static_cast<int>(std::ceil(w)), sizes.length(heightPoints())};
}

void BarButton::setDestructive(bool destructive) {
  // A repaint is enough here: only colours depend on this flag, while the font weight, and so the
  // size, follows prominent_.
  if (destructive_ == destructive) return;
  destructive_ = destructive;
  update();
}

void BarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.4);
  const bool pressed = isDown();
  const bool filled = prominent_ || destructive_;
  QColor fill;
  // The order decides: destructive wins over prominent, so a button that is both gets the danger
  // fill but keeps semibold text. Pressed comes before hover because the pointer is normally still
  // over a button being pressed. The two filled kinds have no hover look.
  if (destructive_)
    fill = pressed ? Theme::withOpacity(Theme::danger, 0.8) : Theme::danger;
  else if (prominent_)
    fill = pressed ? Theme::withOpacity(Theme::accent, 0.8) : Theme::accent;
  else if (pressed)
    fill = Theme::separator;
  else if (pointerOver(this))
    fill = Theme::hover;
  else
    fill = Theme::raised;
  paintRoundedRect(painter, QRectF(rect()), radius(), fill,
                   filled ? QColor(Qt::transparent) : Theme::separator);

  const Sizes sizes = currentSizes();
  const QFont& f = KitFonts::font(this, sizes.font(fontPoints()),
                                  prominent_ ? FontWeight::semibold : FontWeight::medium);
  const QColor ink = destructive_ ? Theme::textPrimary
                     : prominent_ ? Theme::onAccent
                                  : Theme::textPrimary;
  const double textWidth = QFontMetricsF(f).horizontalAdvance(text());
  const double symbolSide = symbol().empty() ? 0 : sizes.font(symbolPoints());
  const double total = textWidth + (symbolSide > 0 ? symbolSide + 5 : 0);
  // Centres symbol and text as one group. In a width of 100, text of 50 and a symbol of 11 total
  // 66, so the symbol starts at 17 and the text at 33.
  double x = (width() - total) / 2;
  if (symbolSide > 0) {
    paintSymbol(painter, this, symbol(), QRectF(x, 0, symbolSide, height()), symbolSide, ink);
    x += symbolSide + 5;
  }
  painter.setFont(f);
  painter.setPen(ink);
  // The extra 1 leaves slack for rounding, as drawText clips to its rectangle.
  painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  // Any filled button, the danger one included, asks for the light ring meant for accent fills.
  paintFocusRing(painter, this, QRectF(rect()), radius(), filled);
}

InspectorButton::InspectorButton(const QString& title, std::string systemImage, bool prominent,
                                 QWidget* parent)
    : BarButton(title, prominent, parent), systemImage_(std::move(systemImage)) {
  // Replaces the Preferred width policy the base constructor has just set, so the button takes
  // spare width in its row.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

IconButton::IconButton(std::string systemImage, const QString& help, int size, QWidget* parent)
    : QAbstractButton(parent), systemImage_(std::move(systemImage)), size_(size) {
  setAttribute(Qt::WA_Hover);
  setToolTip(help);
  setAccessibleName(help);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  takeKeyboardFocus(this);
  followTextScale(this);
}

void IconButton::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  update();
}

QSize IconButton::sizeHint() const {
  const int side = currentSizes().length(size_);
  return {side, side};
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.35);
  const bool over = pointerOver(this);
  if (over) paintRoundedRect(painter, QRectF(rect()), 4, Theme::hover);
  // On wins over hover: a lit icon keeps the accent under the pointer, and only the background
  // behind it changes.
  const QColor ink = on_ ? Theme::accent : over ? Theme::textPrimary : Theme::textSecondary;
  const double points = currentSizes().font(12);
  paintSymbol(painter, this, systemImage_, QRectF(rect()), points, ink);
  paintFocusRing(painter, this, QRectF(rect()), 4);
}

IconToggle::IconToggle(std::string systemImage, const QString& label, int width, QWidget* parent)
    : QAbstractButton(parent), systemImage_(std::move(systemImage)), width_(width) {
  setAttribute(Qt::WA_Hover);
  setToolTip(label);
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  takeKeyboardFocus(this);
  setKitAccessibleRole(this, KitRole::checkBox);
  // setState has no early return for an unchanged value, so this call publishes the starting value
  // and checked state in every case.
  setState(false);
  followTextScale(this);
}

// An empty optional means mixed: it is announced as "Mixed" and passed on as neither checked nor
// unchecked.
void IconToggle::setState(std::optional<bool> isOn) {
  isOn_ = isOn;
  setKitAccessibleValue(this, !isOn   ? QStringLiteral("Mixed")
                              : *isOn ? QStringLiteral("On")
                                      : QStringLiteral("Off"));
  setKitAccessibleChecked(this, isOn);
  update();
}

void IconToggle::setSymbol(std::string systemImage) {
  if (systemImage == systemImage_) return;
  systemImage_ = std::move(systemImage);
  update();
}

QSize IconToggle::sizeHint() const {
  const Sizes sizes = currentSizes();
  return {sizes.length(width_), sizes.length(22)};
}

void IconToggle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool on = isOn_.value_or(false);
  const bool over = pointerOver(this);
  QColor ink, fill, outline;
  if (on) {
    ink = Theme::accent;
    fill = Theme::withOpacity(Theme::accent, 0.14);
    outline = Theme::withOpacity(Theme::accent, 0.55);
  } else {
    ink = over ? Theme::textPrimary : Theme::textSecondary;
    fill = over ? Theme::hover : Theme::raised;
    outline = Theme::separator;
  }
  paintRoundedRect(painter, QRectF(rect()), 4, fill, outline);
  paintSymbol(painter, this, systemImage_, QRectF(rect()), currentSizes().font(11), ink);
  // Mixed is painted as off plus this small dash, 3 in from the right and bottom edges. At 26 by
  // 22 it starts at x 17, y 17.5.
  if (!isOn_)
    painter.fillRect(QRectF(width() - 3 - 6, height() - 3 - 1.5, 6, 1.5), Theme::textSecondary);
  paintFocusRing(painter, this, QRectF(rect()), 4);
}

MiniSwitch::MiniSwitch(const QString& label, QWidget* parent)
    : QAbstractButton(parent), label_(label) {
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  takeKeyboardFocus(this);
  // An on/off switch: a check box to assistive technology, which the bridge tells as checked
  // or not (a checkable push button reads as a plain one).
  setKitAccessibleRole(this, KitRole::checkBox);
  // A click doesn't flip the switch. It hands the wanted value to action, and on_ changes only
  // through setOn; with no action set, a click changes nothing.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action) action(!on_);
  });
  refresh();
  followTextScale(this);
}

void MiniSwitch::setOn(bool on) {
  if (on == on_) return;
  // The state, its colours and the accessible value change at once; only the knob takes 120 ms to
  // slide over.
  on_ = on;
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(120);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setStartValue(knob_);
  animation->setEndValue(on ? 1.0 : 0.0);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    knob_ = v.toDouble();
    update();
  });
  // The animation deletes itself when it ends, or goes with the switch, its parent, if that is
  // destroyed first.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  refresh();
}

void MiniSwitch::refresh() {
  // The tooltip names what a click would do, the accessible value what holds now: "Fade in" while
  // on reads "Turn Fade in off" and "On".
  setToolTip(QStringLiteral("Turn ") + label_ +
             (on_ ? QStringLiteral(" off") : QStringLiteral(" on")));
  setKitAccessibleValue(this, on_ ? QStringLiteral("On") : QStringLiteral("Off"));
  setKitAccessibleChecked(this, on_);
  update();
}

QSize MiniSwitch::sizeHint() const {
  const Sizes sizes = currentSizes();
  return {sizes.length(26), sizes.length(14)};
}

void MiniSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track(rect());
  paintRoundedRect(painter, track, track.height() / 2, on_ ? Theme::accent : Theme::separator);
  const double knob = track.height() - 4;
  // knob_ runs from 0 (off) to 1 (on), with a margin of 2 at both ends. On a 26 by 14 track the
  // knob is 10 wide and x goes from 2 to 14, passing 8 halfway.
  const double x = 2 + knob_ * (track.width() - 4 - knob);
  painter.setPen(Qt::NoPen);
  painter.setBrush(on_ ? Theme::withOpacity(Theme::onAccent, 0.9) : Theme::textSecondary);
  painter.drawEllipse(QRectF(x, 2, knob, knob));
  paintFocusRing(painter, this, track, track.height() / 2, on_);
}

SectionTextButton::SectionTextButton(const QString& title, const QString& help, QWidget* parent)
    : QAbstractButton(parent) {
  setText(title);
  setToolTip(help);
  setAccessibleName(title);
  setAccessibleDescription(help);
  setAttribute(Qt::WA_Hover);
  takeKeyboardFocus(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followTextScale(this);
}

QSize SectionTextButton::sizeHint() const {
  const Sizes sizes = currentSizes();
  const QFont& f = KitFonts::font(this, sizes.font(10.5), FontWeight::medium);
  // The 12 is the 6 on each side that paintEvent takes off again before drawing: text 61.2 wide
  // asks for 62 + 12 = 74 and gets 62 back.
  return {static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(text()))) + 12,
          sizes.length(18)};
}

void SectionTextButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool over = pointerOver(this);
  paintRoundedRect(painter, QRectF(rect()), 4, over ? Theme::hover : QColor(Qt::transparent),
                   Theme::separator);
  painter.setFont(KitFonts::font(this, currentSizes().font(10.5), FontWeight::medium));
  // Disabled shows through the ink alone here, without the lowered opacity BarButton and
  // IconButton use.
  painter.setPen(!isEnabled() ? Theme::textTertiary
                 : over       ? Theme::textPrimary
                              : Theme::textSecondary);
  painter.drawText(QRectF(rect()).adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextSingleLine,
                   text());
  paintFocusRing(painter, this, QRectF(rect()), 4);
}

}  // namespace quorvale::app
