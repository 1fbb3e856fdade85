#include "app/kit/keyboard_focus.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "app/keys/focus_keys.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

constexpr const char* ringProperty = "kitFocusRing";

// What the user pressed last, the keyboard or the pointer, seen by the application before any
// widget. Nothing pressed yet counts as the pointer: no ring before the user has done anything.
class LastInput : public QObject {
 public:
  using QObject::QObject;
  bool wasKeyboard() const { return keyboard_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:  // a key a shortcut takes arrives as this alone
        keyboard_ = true;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        keyboard_ = false;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool keyboard_ = false;
};

LastInput* lastInput() {
  static QPointer<LastInput> watch;
  if (watch.isNull() && qApp != nullptr) {
    watch = new LastInput(qApp);
    qApp->installEventFilter(watch);
  }
  return watch.data();
}

void setRing(QWidget* control, bool shown) {
  if (control->property(ringProperty).toBool() == shown) return;
  control->setProperty(ringProperty, shown);
  control->update();
}

bool isPlainReturn(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Return for every window, the kit's buttons and Qt's alike. The application sees a key at
// each widget it reaches, the focused one first, then its parents while none takes it.
class ReturnPresses : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !isPlainReturn(key)) return false;
    if (widget->hasFocus() && focusKind(widget) == FocusKind::button) {
      // Held down, the key repeats; the button acts once, on the press.
      if (key.isAutoRepeat()) return true;
      auto* button = qobject_cast<QAbstractButton*>(widget);
      if (button == nullptr) return false;  // a self-painted one presses itself
      setRing(button, true);
      if (button->isEnabled()) button->click();
      return true;
    }
    // No button took it on the way: the dialog presses its default button, on the press alone.
    return key.isAutoRepeat() && qobject_cast<QDialog*>(widget) != nullptr;
  }
};

// Watching from the application's start, so the first key pressed counts even when no kit
// control has been made yet, and Return works alike in every window.
void watchInputFromTheStart() {
  // Filters installed later see the events first: the last input is recorded before Return
  // can be taken.
  qApp->installEventFilter(new ReturnPresses(qApp));
  lastInput();
}
Q_COREAPP_STARTUP_FUNCTION(watchInputFromTheStart)

class FocusWatcher : public QObject {
 public:
  explicit FocusWatcher(QWidget* control) : QObject(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* control = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::FocusIn:
        setRing(control, focusArrivesVisibly(static_cast<QFocusEvent*>(event)->reason()));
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

bool focusArrivesVisibly(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      return true;
    case Qt::MouseFocusReason:
      return false;
    default: {
      const LastInput* input = lastInput();
      return input != nullptr && input->wasKeyboard();
    }
  }
}

void takeKeyboardFocus(QWidget* control) {
  lastInput();  // watching from the first control on, before any focus arrives
  control->setFocusPolicy(Qt::TabFocus);
  control->installEventFilter(new FocusWatcher(control));
}

QWidget* firstTabStop(const QWidget& within) {
  const QWidget* window = within.window();
  for (QWidget* w = within.nextInFocusChain(); w != nullptr && w != &within;
       w = w->nextInFocusChain()) {
    if (within.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
        w->isVisibleTo(window))
      return w;
  }
  return nullptr;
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
  painter.setBrush(Qt::NoBrush);
  if (onAccent) {
    // The accent ring would vanish into an accent fill: a light ring along the edge with a
    // dark line inside it reads on the fill and on the window behind.
    painter.setPen(QPen(Theme::textPrimary, width));
    painter.drawPath(ring);
    QPainterPath line;
    const QRectF within = inner.adjusted(1.5, 1.5, -1.5, -1.5);
    line.addRoundedRect(within, std::max(0.0, radius - 2.5), std::max(0.0, radius - 2.5));
    painter.setPen(QPen(Theme::onAccent, 1));
    painter.drawPath(line);
  } else {
    painter.setPen(QPen(Theme::focusRing(), width));
    painter.drawPath(ring);
  }
  painter.restore();
}

}  // namespace quorvale::app
