/*
 * A slider that reports what the user picks through callbacks and does not store it: the owner has
 * to hand the value back through setValue() for the thumb to move. The pointer works through
 * dragTo() and endDrag(), while keys and accessibility actions go through accessibilitySetValue();
 * both report in the order onBegin, onChange, onEnd. The dragging_ flag pairs the begin and end of
 * a drag, whichever event ends it. One scale_ turns values into positions for painting and
 * positions into values for input.
 */
#include "app/kit/themed_slider.hpp"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "app/keys/focus_keys.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

ThemedSlider::ThemedSlider(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A Tab stop that works with the arrows: for some sliders (the bin's thumbnail size) the
  // keyboard has no other way to the value.
  takeKeyboardFocus(this);
  setFocusKind(this, FocusKind::chooser);
  followTextScale(this);
  setKitAccessibleRole(this, KitRole::slider);
}

// onEnd may be called from here, so whatever it refers to must still be alive when the slider is
// destroyed.
ThemedSlider::~ThemedSlider() {
  // A drag the window closes on still ends, so no edit transaction stays open.
  endDrag();
}

void ThemedSlider::setValue(Mixed<double> value) {
  // No callback is called from this method, so an owner may call it from its own onChange without
  // starting a loop.
  if (value == value_) return;
  value_ = std::move(value);
  update();
}

void ThemedSlider::setRange(double lo, double hi, SliderCurve curve) {
  scale_ = SliderScale(lo, hi, curve);
  Q_ASSERT_X(scale_.isProper(), "ThemedSlider::setRange",
             "lower end below the upper end, and above zero for a logarithmic curve");
  // A new range replaces the step with a fiftieth of its length, 4 for a range of 0 to 200, so
  // setStep() has to come after setRange().
  step_ = (scale_.hi() - scale_.lo()) / 50.0;
  update();
}

void ThemedSlider::setStep(double step) {
  step_ = step;
}

void ThemedSlider::setAccessibilityScale(double factor) {
  // Zero, NaN and infinity become 1, so the stored factor is finite and nonzero after this call.
  accessibilityScale_ = std::isfinite(factor) && factor != 0 ? factor : 1.0;
}

void ThemedSlider::setAccessibilityText(QString text) {
  if (text == accessibilityText_) return;
  accessibilityText_ = std::move(text);
  notifyAccessibleValue(this);
}

// A mixed value is shown at its first one. A missing or NaN value falls back to the lower end,
// which keeps NaN out of the thumb's position and out of the sums in adjust().
double ThemedSlider::shownValue() const {
  const auto& first = value_.firstValue();
  return first && !std::isnan(*first) ? *first : scale_.lo();
}

double ThemedSlider::thumbX() const {
  return sliderPositionX(scale_.fraction(shownValue()), width());
}

double ThemedSlider::originX() const {
  return sliderPositionX(scale_.originFraction(), width());
}

QSize ThemedSlider::sizeHint() const {
  return {120, currentSizes().length(22)};
}

QSize ThemedSlider::minimumSizeHint() const {
  return {13, currentSizes().length(22)};
}

void ThemedSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.4);
  const double mid = height() / 2.0;
  const double w = width();
  const bool mixed = value_.isMixed();

  QPainterPath track;
  // The track is inset by 6 on both sides: a width of 120 gives a track of 108, and the minimum
  // width of 13 leaves 1. The lower bound of zero covers a widget made narrower than 12.
  track.addRoundedRect(QRectF(6, mid - 1.5, std::max(0.0, w - 12), 3), 1.5, 1.5);
  painter.fillPath(track, Theme::separator);

  const double thumb = thumbX();
  const double origin = originX();
  // Q_ASSERT_X can be compiled out, so painting checks the range for itself and leaves out the
  // filled part when it is improper.
  if (scale_.isProper()) {
    // The thumb may lie on either side of the origin: with the origin at 60 and the thumb at 40,
    // the fill starts at 40 and is 20 wide.
    const double left = std::min(thumb, origin);
    painter.fillRect(QRectF(left, mid - 1.5, std::abs(thumb - origin), 3),
                     mixed ? Theme::textTertiary : Theme::accent);
  }
  if (scale_.originFraction() > 0)
    painter.fillRect(QRectF(origin - 0.5, mid - 3.5, 1, 7), Theme::textTertiary);

  const double diameter = (dragging_ || hovering_) ? 12 : 10;
  const QRectF disc(thumb - diameter / 2, mid - diameter / 2, diameter, diameter);
  // A soft shadow half a point down, then the disc with a faint dark rim inside its edge.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 40));
  painter.drawEllipse(disc.adjusted(-0.5, 0, 0.5, 1.0));
  painter.setBrush(QColor(0, 0, 0, 60));
  painter.drawEllipse(disc.translated(0, 0.5));
  painter.setBrush(mixed ? Theme::textSecondary : Theme::textPrimary);
  painter.setPen(QPen(QColor(0, 0, 0, 89), 0.5));
  // Half of the 0.5 wide pen falls outside the path it follows, so an inset of 0.25 keeps the rim
  // within the disc.
  painter.drawEllipse(disc.adjusted(0.25, 0.25, -0.25, -0.25));
  paintFocusRing(painter, this, QRectF(rect()), height() / 2.0);
}

void ThemedSlider::keyPressEvent(QKeyEvent* event) {
  // Shift is not in this list, so Shift with an arrow moves the value like the arrow alone. The
  // base class ignores the event, which lets it travel on to the parent.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return QWidget::keyPressEvent(event);
  // A page is a tenth of the range, at least one step.
  const double page = std::max(step_, (scale_.hi() - scale_.lo()) / 10);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      adjust(-step_);
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      adjust(step_);
      break;
    case Qt::Key_PageDown:
      adjust(-page);
      break;
    case Qt::Key_PageUp:
      adjust(page);
      break;
    case Qt::Key_Home:
      accessibilitySetValue(scale_.lo());
      break;
    case Qt::Key_End:
      accessibilitySetValue(scale_.hi());
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  event->accept();
}

// The first call begins the drag and reports a value at once, so a press without a move already
// changes the value. Values from the pointer are not rounded to step_ here.
void ThemedSlider::dragTo(double x) {
  if (!dragging_) {
    dragging_ = true;
    // Anything that takes the pointer away from the window ends the drag as well.
    windowWatch_.watch(window());
    if (onBegin) onBegin();
  }
  const double v = scale_.valueAt(sliderFractionAtX(x, width()));
  if (onChange) onChange(v);
  update();
}

// Release, hiding, disabling and destruction can all lead here, some of them for the same drag;
// the guard lets only the first one report. The flag is cleared before onEnd, so a handler that
// hides the slider does not cause a second report.
void ThemedSlider::endDrag() {
  if (!dragging_) return;
  dragging_ = false;
  windowWatch_.stop();
  update();
  if (onEnd) onEnd();
}

void ThemedSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragTo(event->position().x());
}

void ThemedSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  if (!(event->buttons() & Qt::LeftButton)) return endDrag();  // the release went elsewhere
  dragTo(event->position().x());
}

void ThemedSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  endDrag();
}

void ThemedSlider::enterEvent(QEnterEvent* event) {
  // A disabled slider does not take the hover state, so its thumb stays at the smaller size.
  hovering_ = isEnabled();
  update();
  QWidget::enterEvent(event);
}

void ThemedSlider::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QWidget::leaveEvent(event);
}

void ThemedSlider::hideEvent(QHideEvent* event) {
  endDrag();
  QWidget::hideEvent(event);
}

void ThemedSlider::changeEvent(QEvent* event) {
  // Qt delivers no mouse events to a disabled widget, so the release that would end the drag might
  // not arrive.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    hovering_ = false;
    endDrag();
  }
  QWidget::changeEvent(event);
}

// Steps start from the shown value, so a mixed selection moves from its first value and onChange
// gets one result for all. A delta that is not finite counts as zero.
void ThemedSlider::adjust(double delta) {
  accessibilitySetValue(shownValue() + (std::isfinite(delta) ? delta : 0.0));
}

// Each call is a complete edit, reported even when the value stays the same. From 198 in a range
// of 0 to 200, a step of 4 asks for 202 and reports 200.
void ThemedSlider::accessibilitySetValue(double value) {
  const double next = scale_.clamp(std::isfinite(value) ? value : shownValue());
  if (onBegin) onBegin();
  if (onChange) onChange(next);
  if (onEnd) onEnd();
}

void ThemedSlider::accessibilityIncrement() {
  adjust(step_);
}
void ThemedSlider::accessibilityDecrement() {
  adjust(-step_);
}

}  // namespace quorvale::app
