#pragma once

// Helpers of the kit's widget tests: a text scale set for one test, grabbing a widget's
// pixels and comparing them with theme colours.

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app::testing {

class ScopedTextScale {
 public:
  explicit ScopedTextScale(double scale) : old_(TextScale::shared().scale()) {
    TextScale::shared().setScale(scale);
  }
  ~ScopedTextScale() { TextScale::shared().setScale(old_); }
  ScopedTextScale(const ScopedTextScale&) = delete;
  ScopedTextScale& operator=(const ScopedTextScale&) = delete;

 private:
  double old_;
};

inline constexpr double textScales[] = {1.0, 1.1, 1.25};

// Where a label's single line of text has its baseline, in `in`'s coordinates: the line is
// centred in the label's contents.
inline double baseline(const QLabel* label, const QWidget* in) {
  const QFontMetricsF metrics(label->font());
  const QRect box = label->contentsRect();
  return label->mapTo(in, QPoint(0, 0)).y() + box.top() + (box.height() - metrics.height()) / 2 +
         metrics.ascent();
}

// The widget's pixels at a device pixel ratio of 1, over an opaque background.
inline QImage grab(QWidget& widget, const QColor& under = QColor(28, 28, 32)) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(under);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

inline bool near(QRgb pixel, const QColor& expected, int tolerance = 2) {
  return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
         std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
         std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// `over` drawn with `opacity` over `under`, as the eye sees it.
inline QColor blend(const QColor& over, double opacity, const QColor& under) {
  auto mix = [opacity](int a, int b) {
    return static_cast<int>(a * opacity + b * (1 - opacity) + 0.5);
  };
  return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                mix(over.blue(), under.blue()));
}

inline std::string describe(QRgb pixel) {
  return "(" + std::to_string(qRed(pixel)) + ", " + std::to_string(qGreen(pixel)) + ", " +
         std::to_string(qBlue(pixel)) + ")";
}

}  // namespace quorvale::app::testing

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace quorvale::app::testing {

// The look the application installs at start-up, once per test run.
inline void installTheme() {
  static const bool installed = [] {
    Theme::install(*qApp);
    return true;
  }();
  (void)installed;
}

// Shows `window` and makes it the active one, so that focus moves as it does for a user.
inline bool showActive(QWidget& window) {
  installTheme();
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

}  // namespace quorvale::app::testing

namespace quorvale::app::testing {

// Types `text` into the focused widget as key presses carrying the characters, any Unicode
// included (Qt Test's own typing knows ASCII only).
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(widget, &release);
  }
}

}  // namespace quorvale::app::testing

#include <vector>

namespace quorvale::app::testing {

// What a Tab stop is called: its accessible name, else its object name.
inline QString stopName(const QWidget* widget) {
  if (widget == nullptr) return QStringLiteral("(none)");
  return widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
}

// The Tab stops of the active window as a user meets them: from the focused widget, Tab after
// Tab, until the focus comes round to it again. Each press goes to the focused widget.
inline std::vector<QString> tabStops() {
  QWidget* first = QApplication::focusWidget();
  std::vector<QString> stops{stopName(first)};
  // A chain longer than any window's ends the walk, so a focus that never comes back fails
  // the comparison instead of hanging.
  for (int step = 0; step < 64; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == first || now == nullptr) break;
    stops.push_back(stopName(now));
  }
  return stops;
}

}  // namespace quorvale::app::testing
