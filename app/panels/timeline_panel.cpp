/*
 * Builds the timeline pane and keeps its controls in step with the workspace. Control follows a
 * loop: a button or the slider calls the workspace, whose change signals lead to refresh(), which
 * reads the current state back into the widgets. No control keeps a state of its own that
 * refresh() relies on, so it may run at any time once the constructor has made the scroll area.
 * The slider is both input and display, so refresh() sets it with its signals blocked to keep the
 * loop from feeding itself.
 */
#include "app/panels/timeline_panel.hpp"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/theme.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "app/panels/timeline_track_headers.hpp"
#include "app/panels/timeline_view.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

// A bare widget used as a vertical rule: the automatic fill paints its area in the palette's
// Window colour, and without it the separator colour would not show.
QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedSize(1, 14);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, Theme::separator);
  line->setPalette(palette);
  return line;
}

// The gap between the lanes, kept below the last one too.
constexpr double laneGap = 8;

// Shared by the tooltip and the accessible name, so both always state the same setting.
QString snapHelp(bool on) {
  return on ? QStringLiteral("Snap Playhead to Cuts: On")
            : QStringLiteral("Snap Playhead to Cuts: Off");
}

}  // namespace

// The scroll area is the one child not made in the initialiser list; it is assigned in the body
// and must exist before refresh() sets the minimum height of its contents. With a null workspace
// the widgets are still built and laid out, but nothing is connected or refreshed.
TimelinePanel::TimelinePanel(Workspace* workspace, QWidget* parent)
    : Panel(QStringLiteral("Timeline"), parent),
      workspace_(workspace),
      snap_(
          new IconButton("arrow.right.and.line.vertical.and.arrow.left", snapHelp(true), 22, this)),
      zoomOut_(new IconButton("minus.magnifyingglass",
                              withShortcut(QStringLiteral("Zoom Out"), ShortcutID::zoomOut), 22,
                              this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      zoomIn_(new IconButton("plus.magnifyingglass",
                             withShortcut(QStringLiteral("Zoom In"), ShortcutID::zoomIn), 22,
                             this)),
      zoomToFit_(new IconButton("arrow.left.and.right.square",
                                withShortcut(QStringLiteral("Zoom to Fit"), ShortcutID::zoomToFit),
                                22, this)),
      count_(new QLabel(this)),
      headers_(new TimelineTrackHeaders(workspace, this)),
      view_(new TimelineView(workspace, this)) {
  setObjectName(QStringLiteral("TimelinePanel"));
  snap_->setObjectName(QStringLiteral("timeline.snapping"));
  zoomOut_->setObjectName(QStringLiteral("timeline.zoomOut"));
  zoomIn_->setObjectName(QStringLiteral("timeline.zoomIn"));
  zoomToFit_->setObjectName(QStringLiteral("timeline.zoomToFit"));
  slider_->setObjectName(QStringLiteral("timeline.zoomSlider"));
  slider_->setAccessibleName(QStringLiteral("Timeline zoom"));
  // The workspace takes a position from 0 to 1, so the slider's whole numbers are divided by the
  // step count: 250 of 1000 stands for 0.25.
  slider_->setRange(0, sliderSteps);
  slider_->setFixedWidth(110);
  takeKeyboardFocus(slider_);
  count_->setObjectName(QStringLiteral("timeline.clipCount"));

  // The controls were created as children of the panel; adding them to this widget's layout makes
  // them its children.
  auto* toolbar = new QWidget;
  auto* header = new QHBoxLayout(toolbar);
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(6);
  header->addWidget(snap_);
  header->addWidget(divider(this));
  header->addWidget(zoomOut_);
  header->addWidget(slider_);
  header->addWidget(zoomIn_);
  header->addWidget(zoomToFit_);
  header->addWidget(divider(this));
  header->addWidget(count_);

  auto* body = new QWidget;
  auto* content = new QHBoxLayout(body);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  content->addWidget(headers_);
  auto* line = new QWidget(this);
  line->setFixedWidth(1);
  line->setAutoFillBackground(true);
  QPalette linePalette = line->palette();
  linePalette.setColor(QPalette::Window, Theme::separator);
  line->setPalette(linePalette);
  content->addWidget(line);
  // The stretch gives the lanes all the width that the headers and the rule leave over.
  content->addWidget(view_, 1);

  // The headers and the lanes scroll up and down together, the track of the one lined up with
  // the lane of the other, when the pane is too low for the soundtrack lane; the wheel over
  // the lanes still scrolls the timeline sideways, so the bar and the wheel over the headers
  // reach it.
  lanes_ = new QScrollArea(this);
  lanes_->setObjectName(QStringLiteral("timeline.lanes"));
  // Keeps the scroll area out of the Tab order, leaving focus to the widgets inside it.
  lanes_->setFocusPolicy(Qt::NoFocus);
  lanes_->setFrameShape(QFrame::NoFrame);
  // The contents fill the viewport but never shrink below the minimum height that refresh() sets.
  // With a soundtrack lane at 110 that is 44 high, plus the gap of 8, that is 162 points; a lower
  // viewport brings up the vertical bar.
  lanes_->setWidgetResizable(true);
  lanes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lanes_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The scroll area takes ownership of the contents, whose layout is already filled by now.
  lanes_->setWidget(body);

  setAccessory(toolbar);
  setContent(lanes_);

  if (!workspace) return;
  // The handlers for the controls read the guarded pointer at the time of the click, so one that
  // outlives the workspace does nothing.
  connect(snap_, &QAbstractButton::clicked, this, [this] {
    if (Workspace* w = workspace_.data()) w->toggleSnapping();
  });
  connect(zoomOut_, &QAbstractButton::clicked, this, [this] {
    if (Workspace* w = workspace_.data()) w->zoomOut();
  });
  connect(zoomIn_, &QAbstractButton::clicked, this, [this] {
    if (Workspace* w = workspace_.data()) w->zoomIn();
  });
  connect(zoomToFit_, &QAbstractButton::clicked, this, [this] {
    if (Workspace* w = workspace_.data()) w->zoomToFit();
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    if (Workspace* w = workspace_.data())
      w->setZoomSliderPosition(static_cast<double>(value) / sliderSteps);
  });
  // These signals share one slot because refresh() rereads everything, whichever of them was sent.
  connect(&workspace->preferences(), &Preferences::snappingChanged, this, &TimelinePanel::refresh);
  connect(&workspace->preferences(), &Preferences::showFrameNumbersChanged, this,
          &TimelinePanel::refresh);
  connect(&workspace->preferences(), &Preferences::textSizeChanged, this, &TimelinePanel::refresh);
  connect(&workspace->editor(), &EditorState::layoutChanged, this, &TimelinePanel::refresh);
  connect(&workspace->editor(), &EditorState::timelineViewportWidthChanged, this,
          &TimelinePanel::refresh);
  connect(workspace, &Workspace::timelineChanged, this, &TimelinePanel::refresh);
  connect(workspace, &Workspace::sequenceChanged, this, &TimelinePanel::refresh);
  const auto followActivePanel = [this, workspace] {
    setActive(workspace->editor().activePanel() == WorkspacePanel::timeline);
  };
  connect(&workspace->editor(), &EditorState::activePanelChanged, this, followActivePanel);
  // The signal reports only later changes, so the initial state is applied by hand.
  followActivePanel();
  refresh();
}

// Only a count of exactly 1 is singular, so an empty timeline reads "0 clips". The count is
// grouped by the locale and the frame number is not: in an English locale, 1200 clips over 4500
// frames read "1,200 clips · 4500". A negative frame total is shown as 0 when frame numbers are
// on.
QString TimelinePanel::clipCountText(std::int64_t count, std::int64_t totalFrames,
                                     bool frameNumbers, const FrameRate& rate) {
  const QString clips =
      count == 1 ? QStringLiteral("1 clip")
                 : QLocale().toString(static_cast<qlonglong>(count)) + QStringLiteral(" clips");
  const QString length = frameNumbers ? QString::number(std::max<std::int64_t>(totalFrames, 0))
                                      : QString::fromStdString(Timecode::string(totalFrames, rate));
  return clips + QStringLiteral(" · ") + length;
}

void TimelinePanel::refresh() {
  Workspace* workspace = workspace_;
  if (!workspace) return;
  const Preferences& preferences = workspace->preferences();
  const TimelineMetrics m = TimelineMetrics::forSize(preferences.textSize());
  snap_->setOn(preferences.snapping());
  snap_->setToolTip(snapHelp(preferences.snapping()));
  snap_->setAccessibleName(snapHelp(preferences.snapping()));

  // Rounds to the nearest step, so a position of 0.2504 becomes 250.
  const int position = static_cast<int>(std::lround(workspace->zoomSliderPosition() * sliderSteps));
  // While the user holds the handle it is left where it is, so that it does not jump under the
  // pointer.
  if (slider_->value() != position && !slider_->isSliderDown()) {
    // Without this, setting the value would send the rounded step back as a new zoom, turning
    // 0.2504 into 0.25 with no one touching the slider.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(position);
  }

  // Every lane, and the gap of a lane below the last one.
  lanes_->widget()->setMinimumHeight(
      static_cast<int>(std::ceil(m.soundtrackLaneTop + m.soundtrackLaneHeight + laneGap)));

  count_->setFont(KitFonts::font(this, m.largeFont));
  // Changes one role in a copy of the label's palette, so its other colours stay as they are.
  QPalette palette = count_->palette();
  palette.setColor(QPalette::WindowText, Theme::textSecondary);
  count_->setPalette(palette);
  count_->setText(clipCountText(workspace->timeline().count, workspace->timeline().totalFrames,
                                preferences.showFrameNumbers(), workspace->sequence().frameRate));
}

}  // namespace quorvale::app
