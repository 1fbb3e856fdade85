/*
 * Draws the play button and the playhead's timecode, and presents the timecode to assistive
 * technology. The play button keeps no link to playback: its owner calls setPlaying(). The
 * timecode button listens to the workspace itself; refresh() rebuilds both texts on each signal
 * and, where they differ, repaints, asks for a new layout if their length changed and reports a
 * moved position through the pacer. The accessible interface reads its text and numbers from the
 * button when asked, so it holds no copy that could fall behind.
 */
#include "app/panels/transport_buttons.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/notice_pacer.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

// Sizes at text scale 1; currentSizes() turns them into the present ones at each use.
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

// The playhead position to assistive technology: a button (a press switches between timecode
// and frame numbers) whose value is the position as it reads, over the timeline's frames.
class TimecodeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TimecodeAccessible(TimecodeButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the value interface is a second base at another address than the object,
    // and the caller gets only a void pointer to read it through.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    // Gives the position as it is displayed, such as 00:00:09:29, where currentValue() gives the
    // bare frame 299.
    if (t == QAccessible::Value) return button()->positionText();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction()) return;
    // After the asking call has returned, as a click's work would be.
    QTimer::singleShot(0, button(), [b = button()] {
      if (b->isEnabled()) b->click();
    });
  }

  QVariant currentValue() const override { return qint64(button()->frame()); }
  // The position moves by the transport and the timeline, not by this value.
  void setCurrentValue(const QVariant&) override {}
  // The number of frames, so one more than the last frame: a timeline of 300 frames has its last
  // at 299.
  QVariant maximumValue() const override { return qint64(button()->totalFrames()); }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  TimecodeButton* button() const { return static_cast<TimecodeButton*>(widget()); }
};

QAccessibleInterface* timecodeFactory(const QString&, QObject* object) {
  auto* button = qobject_cast<TimecodeButton*>(object);
  return button != nullptr ? new TimecodeAccessible(button) : nullptr;
}

}  // namespace

PlayButton::PlayButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("transport.play"));
  // Has Qt repaint the button as the pointer enters and leaves, which paintEvent() needs for its
  // lighter fill.
  setAttribute(Qt::WA_Hover);
  takeKeyboardFocus(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followTextScale(this);
  refresh();
}

void PlayButton::setPlaying(bool playing) {
  // The bar passes the state on at each rate or timeline change, so an unchanged one costs no
  // repaint.
  if (playing == playing_) return;
  playing_ = playing;
  refresh();
  update();
}

// Keeps the tip and the accessible name on what a press would do next: Pause while playing, else
// Play.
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
  // Applies to all that is painted after it, so fill and symbol fade together.
  if (!isEnabled()) painter.setOpacity(0.35);
  const QColor fill = underMouse() ? Theme::withOpacity(Theme::accent, 0.85) : Theme::accent;
  paintRoundedRect(painter, QRectF(rect()), 6, fill);
  paintSymbol(painter, this, playing_ ? "pause.fill" : "play.fill", QRectF(rect()),
              currentSizes().font(playSymbolPoints), Theme::onAccent);
  paintFocusRing(painter, this, QRectF(rect()), 6, true);
}

TimecodeButton::TimecodeButton(Workspace* workspace, bool compact, QWidget* parent)
    : QAbstractButton(parent), workspace_(workspace), compact_(compact) {
  static const bool installed = [] {
    QAccessible::installFactory(timecodeFactory);
    return true;
  }();
  (void)installed;
  setObjectName(QStringLiteral("transport.timecode"));
  setAccessibleName(QStringLiteral("Playhead position"));
  // Told a few times a second at most: the position runs at the frame rate while playing.
  pacer_ = new NoticePacer(this, [this] {
    // The bar has a timecode button in each of its four rows and all of them follow the playhead;
    // this check keeps the hidden ones silent. The result tells the pacer whether an event went
    // out.
    if (!isVisible() || !QAccessible::isActive()) return false;
    QAccessibleValueChangeEvent event(this, QVariant(qint64(frame())));
    QAccessible::updateAccessibility(&event);
    return true;
  });
  // The button takes no keyboard focus, neither by Tab nor by a click.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followTextScale(this);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (Workspace* ws = workspace_.data()) ws->toggleFrameNumbers();
  });
  // These four signals cover what the texts are made from: the playhead, the timeline's length,
  // the sequence's frame rate and the choice between timecode and frame numbers.
  if (Workspace* ws = workspace_.data()) {
    connect(&ws->editor(), &EditorState::playheadFrameChanged, this, &TimecodeButton::refresh);
    connect(ws, &Workspace::timelineChanged, this, &TimecodeButton::refresh);
    connect(ws, &Workspace::sequenceChanged, this, &TimecodeButton::refresh);
    connect(&ws->preferences(), &Preferences::showFrameNumbersChanged, this,
            &TimecodeButton::refresh);
  }
  // Fills the texts for the first time. It has to follow the creation of the pacer, which
  // refresh() calls when the position text changes.
  refresh();
}

void TimecodeButton::refresh() {
  Workspace* ws = workspace_.data();
  // With the workspace gone, the last texts stay.
  if (!ws) return;
  const bool frames = ws->preferences().showFrameNumbers();
  const FrameRate& rate = ws->sequence().frameRate;
  QString position =
      QString::fromStdString(Timecode::label(ws->editor().playheadFrame(), rate, frames));
  // The slash belongs to the total, so a compact button, whose total is empty, shows none.
  QString total = compact_ ? QString()
                           : QStringLiteral("/ ") + QString::fromStdString(Timecode::label(
                                                        ws->timeline().totalFrames, rate, frames));
  setToolTip(frames ? QStringLiteral("Showing frame numbers — click for timecode")
                    : QStringLiteral("Showing timecode — click for frame numbers"));
  // Several signals can arrive for one change; when both texts come out the same, nothing is
  // repainted or announced.
  if (position == position_ && total == total_) return;
  // Compares numbers of characters, in either direction: going from frame 9 to 10 asks for a new
  // layout, going from 10 to 11 does not. The request reaches the row's layout, and through it the
  // bar chooses its row again.
  const bool wider = position.size() != position_.size() || total.size() != total_.size();
  const bool moved = position != position_;
  position_ = std::move(position);
  total_ = std::move(total);
  // Only a changed position is announced; a new total alone is repainted in silence.
  if (moved) pacer_->changed();
  if (wider) updateGeometry();
  update();
}

// Reads the playhead afresh rather than parsing the text; 0 when the workspace is gone.
std::int64_t TimecodeButton::frame() const {
  const Workspace* ws = workspace_.data();
  return ws != nullptr ? ws->editor().playheadFrame() : 0;
}

std::int64_t TimecodeButton::totalFrames() const {
  const Workspace* ws = workspace_.data();
  return ws != nullptr ? ws->timeline().totalFrames : 0;
}

QSize TimecodeButton::sizeHint() const {
  const QFontMetricsF position(positionFont(this));
  double width = position.horizontalAdvance(position_);
  double height = position.height();
  if (!total_.isEmpty()) {
    const QFontMetricsF total(totalFont(this));
    // Has to match paintEvent(), which starts the total at the same advance plus spacing;
    // otherwise the text would be cut off or leave a gap.
    width += timecodeSpacing + total.horizontalAdvance(total_);
    height = std::max(height, total.height());
  }
  // Rounded up, so that a fraction of a pixel does not clip the last digit.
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
