/*
 * Keeps one process-wide text scale in step with the shared preferences. Each replacement reaches
 * follow, which moves the connection and takes the new size through setScale, whose signal
 * refreshes the widgets registered with followTextScale.
 */
#include "app/kit/text_scale.hpp"

#include <cmath>

#include "app/settings/preferences.hpp"

namespace quorvale::app {

TextScale& TextScale::shared() {
  // Lives as long as the process: every control of every window connects to it.
  static TextScale* instance = new TextScale;
  return *instance;
}

TextScale::TextScale() {
  connect(&SharedPreferencesWatch::instance(), &SharedPreferencesWatch::replaced, this,
          &TextScale::follow);
  follow(Preferences::existingShared());
}

void TextScale::follow(Preferences* preferences) {
  // Otherwise replaced preferences that are still alive could go on setting the scale.
  if (followed_) disconnect(followed_, nullptr, this, nullptr);
  followed_ = preferences;
  if (preferences == nullptr) return;
  const auto take = [this, preferences] {
    setScale(quorvale::app::scale(preferences->textSize()));
  };
  connect(preferences, &Preferences::textSizeChanged, this, take);
  take();
}

double TextScale::scale() const {
  return scale_;
}

void TextScale::setScale(double scale) {
  // Negating the comparison catches NaN too.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  if (scale == scale_) return;
  scale_ = scale;
  emit changed();
}

void followTextScale(QWidget* widget) {
  followTextScale(widget, [] {});
}

}  // namespace quorvale::app
