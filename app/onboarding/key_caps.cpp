/*
 * Lays out and paints a row of key caps sized by their text and the shared text scale.
 * Measurements start in metrics, which capFrames turns into one rectangle per chord; sizeHint and
 * paintEvent both build on those frames, so layout and drawing agree. Nothing measured is cached:
 * each call reads the current text scale, and a change of scale only has to ask for a new layout
 * and a repaint.
 */
#include "app/onboarding/key_caps.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

struct CapMetrics {
  double font;
  double padding;
  double minimumWidth;
  double minimumHeight;
};

// The font size and minimum frame go through the text scale, while the padding stays at 5 or 6
// points. At scale 1.1 a regular cap grows from 24 by 21 to 26 by 23.
CapMetrics metrics(bool compact) {
  const Sizes sizes = TextScale::shared().sizes();
  return compact
             ? CapMetrics{sizes.font(10.5), 5, double(sizes.length(20)), double(sizes.length(19))}
             : CapMetrics{sizes.font(11.5), 6, double(sizes.length(24)), double(sizes.length(21))};
}

}  // namespace

KeyCaps::KeyCaps(std::vector<KeyChord> chords, bool compact, QWidget* parent)
    : QWidget(parent), chords_(std::move(chords)), compact_(compact) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Reads the member because the parameter has already been moved from.
  setAccessibleName(label(chords_));
  connect(&TextScale::shared(), &TextScale::changed, this, [this] {
    updateGeometry();
    update();
  });
}

QString KeyCaps::capText(const KeyChord& chord) {
  return QString::fromStdString(chord.description());
}

QString KeyCaps::label(const std::vector<KeyChord>& chords) {
  QStringList texts;
  for (const KeyChord& chord : chords) texts.push_back(capText(chord));
  return texts.join(QStringLiteral(", "));
}

double KeyCaps::fontSize() const {
  return metrics(compact_).font;
}

const QFont& KeyCaps::capFont() const {
  return KitFonts::font(this, fontSize(), FontWeight::semibold);
}

// A text 30.2 points wide with 6 points of padding on each side needs 42.2 and gets 43; a narrow
// arrow gets the minimum width instead. Rounding up keeps the text from being squeezed.
std::vector<QRectF> KeyCaps::capFrames() const {
  const CapMetrics m = metrics(compact_);
  const QFontMetricsF font(capFont());
  std::vector<QRectF> frames;
  double x = 0;
  for (const KeyChord& chord : chords_) {
    const double width =
        std::max(m.minimumWidth, std::ceil(font.horizontalAdvance(capText(chord)) + 2 * m.padding));
    const double height = std::max(m.minimumHeight, std::ceil(font.height()));
    frames.emplace_back(x, 0, width, height);
    x += width + gap;
  }
  return frames;
}

QSize KeyCaps::sizeHint() const {
  const std::vector<QRectF> frames = capFrames();
  // An empty row has no last frame to take the width from.
  if (frames.empty()) return {0, 0};
  double height = 0;
  for (const QRectF& frame : frames) height = std::max(height, frame.height());
  return {static_cast<int>(std::ceil(frames.back().right())), static_cast<int>(std::ceil(height))};
}

void KeyCaps::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(capFont());
  const std::vector<QRectF> frames = capFrames();
  // The row height comes from the size hint, not from the widget's actual height, so in a taller
  // widget the caps stay at the top.
  const double rowHeight = sizeHint().height();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Caps of one row share their vertical centre.
    QRectF cap = frames[i];
    cap.moveTop((rowHeight - cap.height()) / 2);
    paintRoundedRect(painter, cap, radius, Theme::raised, Theme::separator, 1.0);
    // The lip is a translucent black strip over the cap's bottom edge, drawn after the cap so that
    // it darkens both fill and border, and before the text. Its radius is limited to half its
    // height, 0.75 instead of 4.
    const QRectF lip(cap.left() + lipInset, cap.bottom() - lipHeight, cap.width() - 2 * lipInset,
                     lipHeight);
    const double lipRadius = std::min(radius, lipHeight / 2);
    QPainterPath lipPath;
    lipPath.addRoundedRect(lip, lipRadius, lipRadius);
    painter.fillPath(lipPath, QColor(0, 0, 0, static_cast<int>(std::lround(0.35 * 255))));
    painter.setPen(Theme::textPrimary);
    painter.drawText(cap, Qt::AlignCenter, capText(chords_[i]));
  }
}

}  // namespace quorvale::app
