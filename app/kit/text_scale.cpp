#include "app/kit/text_scale.hpp"

#include <cmath>

namespace quorvale::app {

TextScale& TextScale::shared() {
  // Lives as long as the process: every control of every window connects to it.
  static TextScale* instance = new TextScale;
  return *instance;
}

void TextScale::setScale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  if (scale == scale_) return;
  scale_ = scale;
  emit changed();
}

void followTextScale(QWidget* widget) {
  followTextScale(widget, [] {});
}

}  // namespace quorvale::app
