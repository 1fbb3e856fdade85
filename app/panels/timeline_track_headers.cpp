/*
 * Paints the track labels and keeps two child widgets, the mute button and an element for
 * assistive technology, over the matching rows. Sizes and state are read from the workspace
 * whenever they are needed instead of being stored. Changes come in through refresh, which sets
 * the width, visibility and wording, places the children through resizeEvent and asks for a
 * repaint. The button's placement and the painted label work out the same stack separately, so the
 * two must change together.
 */
#include "app/panels/timeline_track_headers.hpp"

#include <QPainter>

#include "app/kit/accessibility.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/theme.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

// The workspace is held by a QPointer and may be gone while the widget lives; medium metrics then
// keep layout and painting working.
TimelineMetrics metricsOf(const Workspace* workspace) {
  return TimelineMetrics::forSize(workspace ? workspace->preferences().textSize()
                                            : TextSize::medium);
}

// The soundtrack's mute button: a speaker, slashed and red while muted.
class MuteButton : public QAbstractButton {
 public:
  MuteButton(Workspace* workspace, QWidget* parent)
      : QAbstractButton(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("timeline.muteSoundtrack"));
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
  }

  // Read from the project at each call, so the button holds no state of its own; without a
  // workspace or a soundtrack it counts as unmuted.
  bool muted() const {
    const Workspace* workspace = workspace_.data();
    if (!workspace) return false;
    const std::optional<Soundtrack>& soundtrack = workspace->project().soundtrack;
    return soundtrack.has_value() && soundtrack->muted;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const TimelineMetrics m = metricsOf(workspace_);
    // Ten points times the scale, rounded to the nearest half: 11.5 at a scale of 1.15.
    const double points = std::round(2.0 * 10 * m.scale) / 2.0;
    paintSymbol(painter, this, muted() ? "speaker.slash.fill" : "speaker.wave.2.fill",
                QRectF(rect()), points, muted() ? Theme::danger : Theme::textSecondary);
  }

 private:
  QPointer<Workspace> workspace_;
};

}  // namespace

TimelineTrackHeaders::TimelineTrackHeaders(Workspace* workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), mute_(new MuteButton(workspace, this)) {
  setObjectName(QStringLiteral("TimelineTrackHeaders"));
  // The painted V1 header as one element for assistive technology, over where it is drawn.
  videoHeader_ = new QWidget(this);
  videoHeader_->setAttribute(Qt::WA_TransparentForMouseEvents);
  videoHeader_->setAccessibleName(QStringLiteral("Video track"));
  setKitAccessibleRole(videoHeader_, KitRole::group);
  // The click only asks for the toggle; the new icon and wording come through projectChanged and
  // refresh.
  connect(mute_, &QAbstractButton::clicked, this, [this] {
    if (Workspace* w = workspace_.data()) w->toggleSoundtrackMute();
  });
  if (workspace) {
    connect(workspace, &Workspace::projectChanged, this, &TimelineTrackHeaders::refresh);
    connect(&workspace->preferences(), &Preferences::textSizeChanged, this,
            &TimelineTrackHeaders::refresh);
  }
  refresh();
}

QRectF TimelineTrackHeaders::videoHeaderRect() const {
  const TimelineMetrics m = metricsOf(workspace_);
  return {0, m.clipLaneTop, m.headerWidth, m.clipLaneHeight};
}

QRectF TimelineTrackHeaders::audioHeaderRect() const {
  const TimelineMetrics m = metricsOf(workspace_);
  return {0, m.soundtrackLaneTop, m.headerWidth, m.soundtrackLaneHeight};
}

QSize TimelineTrackHeaders::sizeHint() const {
  const TimelineMetrics m = metricsOf(workspace_);
  return {static_cast<int>(m.headerWidth),
          static_cast<int>(m.soundtrackLaneTop + m.soundtrackLaneHeight)};
}

void TimelineTrackHeaders::refresh() {
  const TimelineMetrics m = metricsOf(workspace_);
  setFixedWidth(static_cast<int>(m.headerWidth));
  const Workspace* workspace = workspace_.data();
  const bool hasSoundtrack = workspace && workspace->project().soundtrack.has_value();
  // The cast holds because the constructor puts nothing but a MuteButton in mute_.
  const bool muted = static_cast<const MuteButton*>(mute_)->muted();
  mute_->setVisible(hasSoundtrack);
  mute_->setToolTip(muted ? QStringLiteral("Unmute Soundtrack")
                          : QStringLiteral("Mute Soundtrack"));
  mute_->setAccessibleName(muted ? QStringLiteral("Unmute soundtrack")
                                 : QStringLiteral("Mute soundtrack"));
  // Called directly because a new text size can move the rows without resizing the widget. The
  // handler ignores its argument, which is why null will do.
  resizeEvent(nullptr);
  update();
  mute_->update();
}

void TimelineTrackHeaders::resizeEvent(QResizeEvent*) {
  const TimelineMetrics m = metricsOf(workspace_);
  const QRectF audio = audioHeaderRect();
  const double label = QFontMetricsF(KitFonts::font(this, m.largeFont, FontWeight::bold)).height();
  const double iconWidth = std::round(22 * m.scale);
  const double iconHeight = std::round(16 * m.scale);
  const double stackHeight = label + 3 + iconHeight;
  // Centres the label, a gap of 3 and the icon as one stack, then steps past label and gap. With a
  // lane from 110 to 154, a label of 14 and an icon of 16, the stack is 33 high and the button's
  // top is 110 + 5.5 + 17 = 132.5.
  const double top = audio.top() + (audio.height() - stackHeight) / 2 + label + 3;
  mute_->setGeometry(
      QRectF(audio.center().x() - iconWidth / 2, top, iconWidth, iconHeight).toRect());
  videoHeader_->setGeometry(videoHeaderRect().toRect());
}

void TimelineTrackHeaders::paintEvent(QPaintEvent*) {
  const TimelineMetrics m = metricsOf(workspace_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(rect(), Theme::withOpacity(Theme::raised, 0.55));
  // Drawn inside the ruler's row, not below it: for a ruler 26 high the line covers 25 to 26.
  painter.fillRect(QRectF(0, m.rulerHeight - 1, width(), 1), Theme::separator);

  const QFont& labelFont = KitFonts::font(this, m.largeFont, FontWeight::bold);
  const double labelHeight = QFontMetricsF(labelFont).height();
  const double symbolPoints = m.smallFont;
  // Centres label, spacing and symbol as one block. A null symbol still takes up the height given
  // by below, so the label stays where it would be with one.
  const auto drawStack = [&](const QRectF& box, const QString& label, double spacing, double below,
                             const char* symbol) {
    const double stack = labelHeight + spacing + below;
    const double top = box.top() + (box.height() - stack) / 2;
    painter.setFont(labelFont);
    painter.setPen(Theme::textPrimary);
    painter.drawText(QRectF(box.left(), top, box.width(), labelHeight),
                     Qt::AlignHCenter | Qt::AlignTop, label);
    if (symbol) {
      paintSymbol(painter, this, symbol,
                  QRectF(box.left(), top + labelHeight + spacing, box.width(), below), symbolPoints,
                  Theme::textTertiary);
    }
  };
  drawStack(videoHeaderRect(), QStringLiteral("V1"), 4, symbolPoints, "photo.on.rectangle");
  const Workspace* workspace = workspace_.data();
  const bool hasSoundtrack = workspace && workspace->project().soundtrack.has_value();
  // With a soundtrack the symbol is left out and the mute button fills its space; the 3 and the
  // rounded 16 repeat the figures in resizeEvent.
  drawStack(audioHeaderRect(), QStringLiteral("A1"), 3, std::round(16 * m.scale),
            hasSoundtrack ? nullptr : "waveform");
}

}  // namespace quorvale::app
