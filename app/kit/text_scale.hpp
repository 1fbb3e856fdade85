#pragma once

// The interface's current text scale, in one place every control reads and follows: the text
// size of the shared preferences once they exist, the default size until then. It moves to
// other shared preferences when they take the old ones' place, never while it is read, so a
// control that asks for the scale while it measures itself is never rebuilt in mid-measure.

#include <QObject>
#include <QPointer>

#include "app/kit/sizes.hpp"

class QWidget;

namespace quorvale::app {

class Preferences;

class TextScale : public QObject {
  Q_OBJECT

 public:
  static constexpr double defaultScale = 1.1;

  static TextScale& shared();

  double scale() const;
  Sizes sizes() const { return Sizes{scale()}; }
  // Sets the scale until the preferences' text size next changes or other preferences take
  // their place (the snapshot mode and tests set it directly). Emits `changed` only when the scale
  // differs; a scale that is not a positive finite number is taken as 1.
  void setScale(double scale);

 signals:
  void changed();

 private:
  TextScale();
  // Takes the text size of `preferences` and follows it; none keeps the scale as it is.
  void follow(Preferences* preferences);

  double scale_ = defaultScale;
  QPointer<QObject> followed_;
};

// The sizes at the current scale.
inline Sizes currentSizes() {
  return TextScale::shared().sizes();
}

// Re-lays out and repaints `widget` whenever the text scale changes, for as long as it lives;
// `refresh`, when given, runs first (to reset fonts or fixed sizes).
void followTextScale(QWidget* widget);
template <class F>
void followTextScale(QWidget* widget, F refresh);

}  // namespace quorvale::app

#include <QWidget>

namespace quorvale::app {

template <class F>
void followTextScale(QWidget* widget, F refresh) {
  QObject::connect(&TextScale::shared(), &TextScale::changed, widget,
                   [widget, refresh = std::move(refresh)]() mutable {
                     refresh();
                     widget->updateGeometry();
                     widget->update();
                   });
}

}  // namespace quorvale::app
