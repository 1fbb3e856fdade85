/*
 * Keeps the whole text apart from the shown text and cuts it again on each resize or change of
 * text. The size hint measures the whole text, so a label once cut still asks for its full width.
 */
#include "app/kit/elided_label.hpp"

#include <algorithm>

namespace quorvale::app {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  setFullText(QString(), text);
}

void ElidedLabel::setFullText(const QString& prefix, const QString& text) {
  const QString whole = prefix + text;
  // The prefix length counts too: the same whole text split elsewhere is cut differently.
  if (full_ == whole && kept_ == prefix.size() && !QLabel::text().isEmpty()) return;
  full_ = whole;
  kept_ = prefix.size();
  setToolTip(whole);
  updateGeometry();
  elide();
}

QSize ElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(full_) + 1, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() {
  const QString prefix = full_.first(kept_);
  const int room = width() - fontMetrics().horizontalAdvance(prefix);
  // A prefix wider than the label makes the room negative: width 40 with a prefix of 55 gives -15,
  // passed on as 1.
  setText(prefix + fontMetrics().elidedText(full_.sliced(kept_), mode_, std::max(room, 1)));
}

}  // namespace quorvale::app
