#include "app/kit/text_scale.hpp"

#include <cmath>

#include "app/workspace/preferences.hpp"

namespace quorvale::app {

TextScale& TextScale::shared() {
  // Lives as long as the process: every control of every window connects to it.
  static TextScale* instance = new TextScale;
  return *instance;
}

void TextScale::follow() const {
  Preferences* preferences = Preferences::existingShared();
  if (!preferences || preferences == followed_.data()) return;
  auto* self = const_cast<TextScale*>(this);
  if (followed_) QObject::disconnect(followed_, nullptr, self, nullptr);
  followed_ = preferences;
  QObject::connect(preferences, &Preferences::textSizeChanged, self, [self, preferences] {
    self->setScale(quorvale::app::scale(preferences->textSize()));
  });
  const double next = quorvale::app::scale(preferences->textSize());
  if (next != scale_) {
    scale_ = next;
    emit self->changed();
  }
}

double TextScale::scale() const {
  follow();
  return scale_;
}

void TextScale::setScale(double scale) {
  follow();
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  if (scale == scale_) return;
  scale_ = scale;
  emit changed();
}

void followTextScale(QWidget* widget) {
  followTextScale(widget, [] {});
}

}  // namespace quorvale::app
