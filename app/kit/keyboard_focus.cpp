#include "app/kit/keyboard_focus.hpp"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

constexpr const char* ringProperty = "kitFocusRing";

bool fromKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

void setRing(QWidget* control, bool shown) {
  if (control->property(ringProperty).toBool() == shown) return;
  control->setProperty(ringProperty, shown);
  control->update();
}

class FocusWatcher : public QObject {
 public:
  explicit FocusWatcher(QWidget* control) : QObject(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* control = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::FocusIn:
        setRing(control, fromKeyboard(static_cast<QFocusEvent*>(event)->reason()));
        break;
      case QEvent::FocusOut:
        setRing(control, false);
        break;
      case QEvent::KeyPress:
        if (control->hasFocus()) setRing(control, true);
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

void takeKeyboardFocus(QWidget* control) {
  control->setFocusPolicy(Qt::TabFocus);
  control->installEventFilter(new FocusWatcher(control));
}

bool showsFocusRing(const QWidget* control) {
  return control->hasFocus() && control->property(ringProperty).toBool();
}

void paintFocusRing(QPainter& painter, const QWidget* control, const QRectF& rect, double radius,
                    bool onAccent) {
  if (!showsFocusRing(control)) return;
  const double width = 2;
  const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
  QPainterPath ring;
  ring.addRoundedRect(inner, radius - width / 2, radius - width / 2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(1);
  painter.setPen(QPen(onAccent ? Theme::onAccent : Theme::focusRing(), width));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(ring);
  painter.restore();
}

}  // namespace quorvale::app
