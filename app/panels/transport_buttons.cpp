#include "app/panels/transport_buttons.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/key_chord_bridge.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

constexpr double playWidth = 34;
constexpr double playHeight = 26;
constexpr double playSymbolPoints = 13;
constexpr double positionPoints = 15;
constexpr double totalPoints = 11;
constexpr double timecodeSpacing = 6;

const QFont& positionFont(const QWidget* widget) {
  return KitFonts::font(widget, currentSizes().font(positionPoints), FontWeight::medium, false,
                        FontFace::digits);
}
const QFont& totalFont(const QWidget* widget) {
  return KitFonts::font(widget, currentSizes().font(totalPoints), FontWeight::regular, false,
                        FontFace::digits);
}

}  // namespace

PlayButton::PlayButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("transport.play"));
  setAttribute(Qt::WA_Hover);
  takeKeyboardFocus(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followTextScale(this);
  refresh();
}

void PlayButton::setPlaying(bool playing) {
  if (playing == playing_) return;
  playing_ = playing;
  refresh();
  update();
}

void PlayButton::refresh() {
  setToolTip(withShortcut(playing_ ? QStringLiteral("Pause") : QStringLiteral("Play"),
                          ShortcutID::togglePlay));
  setAccessibleName(playing_ ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

QSize PlayButton::sizeHint() const {
  const Sizes sizes = currentSizes();
  return {sizes.length(playWidth), sizes.length(playHeight)};
}

void PlayButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.35);
  const QColor fill = underMouse() ? Theme::withOpacity(Theme::accent, 0.85) : Theme::accent;
  paintRoundedRect(painter, QRectF(rect()), 6, fill);
  paintSymbol(painter, this, playing_ ? "pause.fill" : "play.fill", QRectF(rect()),
              currentSizes().font(playSymbolPoints), Theme::onAccent);
  paintFocusRing(painter, this, QRectF(rect()), 6, true);
}

TimecodeButton::TimecodeButton(Workspace* workspace, bool compact, QWidget* parent)
    : QAbstractButton(parent), workspace_(workspace), compact_(compact) {
  setObjectName(QStringLiteral("transport.timecode"));
  setAccessibleName(QStringLiteral("Playhead position"));
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followTextScale(this);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (Workspace* ws = workspace_.data()) ws->toggleFrameNumbers();
  });
  if (Workspace* ws = workspace_.data()) {
    connect(&ws->editor(), &EditorState::playheadFrameChanged, this, &TimecodeButton::refresh);
    connect(ws, &Workspace::timelineChanged, this, &TimecodeButton::refresh);
    connect(ws, &Workspace::sequenceChanged, this, &TimecodeButton::refresh);
    connect(&ws->preferences(), &Preferences::showFrameNumbersChanged, this,
            &TimecodeButton::refresh);
  }
  refresh();
}

void TimecodeButton::refresh() {
  Workspace* ws = workspace_.data();
  if (!ws) return;
  const bool frames = ws->preferences().showFrameNumbers();
  const FrameRate& rate = ws->sequence().frameRate;
  QString position =
      QString::fromStdString(Timecode::label(ws->editor().playheadFrame(), rate, frames));
  QString total = compact_ ? QString()
                           : QStringLiteral("/ ") + QString::fromStdString(Timecode::label(
                                                        ws->timeline().totalFrames, rate, frames));
  setToolTip(frames ? QStringLiteral("Showing frame numbers — click for timecode")
                    : QStringLiteral("Showing timecode — click for frame numbers"));
  // Widgets have no settable accessible value; the description carries the position.
  setAccessibleDescription(position);
  if (position == position_ && total == total_) return;
  const bool wider = position.size() != position_.size() || total.size() != total_.size();
  position_ = std::move(position);
  total_ = std::move(total);
  if (wider) updateGeometry();
  update();
}

QSize TimecodeButton::sizeHint() const {
  const QFontMetricsF position(positionFont(this));
  double width = position.horizontalAdvance(position_);
  double height = position.height();
  if (!total_.isEmpty()) {
    const QFontMetricsF total(totalFont(this));
    width += timecodeSpacing + total.horizontalAdvance(total_);
    height = std::max(height, total.height());
  }
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void TimecodeButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QFontMetricsF position(positionFont(this));
  // Both texts sit on the position's baseline, the block centred vertically.
  const double baseline = (height() - position.height()) / 2 + position.ascent();
  painter.setFont(positionFont(this));
  painter.setPen(Theme::accent);
  painter.drawText(QPointF(0, baseline), position_);
  if (total_.isEmpty()) return;
  painter.setFont(totalFont(this));
  painter.setPen(Theme::textTertiary);
  painter.drawText(QPointF(position.horizontalAdvance(position_) + timecodeSpacing, baseline),
                   total_);
}

}  // namespace quorvale::app
