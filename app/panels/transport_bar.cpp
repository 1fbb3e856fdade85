/*
 * Builds the same controls four times over, each row with less detail than the one before, and
 * keeps on show the first that fits the current width. A resize, a new text size or a layout
 * request from a row leads to choose(), which measures the rows in order, swaps the visible one
 * and has placeRow() set its geometry. Playback and timeline signals lead to refresh(), which
 * updates all four rows, so a row that comes on show is already current. The accessible interface
 * reads the same chosen index.
 */
#include "app/panels/transport_bar.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/panels/monitor_controls.hpp"
#include "app/panels/transport_bar_layout.hpp"
#include "app/panels/transport_buttons.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

constexpr int iconSize = 26;

// The bar holds a row for each width it may have and shows one: to assistive technology it
// holds only the row on show, so the playhead position and each button are there once.
class TransportBarAccessible : public QAccessibleWidget {
 public:
  explicit TransportBarAccessible(TransportBar* bar)
      : QAccessibleWidget(bar, QAccessible::ToolBar, QStringLiteral("Transport")) {}

  // Zero until the first choose(), while the bar's chosen index is still -1.
  int childCount() const override { return shown() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    QWidget* row = shown();
    return index == 0 && row != nullptr ? QAccessible::queryAccessibleInterface(row) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Compares the objects behind the interfaces, so a hidden row gives -1 although it too is a
    // child widget of the bar.
    return child != nullptr && shown() != nullptr && child->object() == shown() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* row = child(0);
    return row != nullptr && row->rect().contains(x, y) ? row : nullptr;
  }

 private:
  QWidget* shown() const {
    const auto* bar = static_cast<const TransportBar*>(widget());
    return bar->chosenRow() >= 0 ? bar->row(bar->chosenRow()) : nullptr;
  }
};

QAccessibleInterface* transportBarFactory(const QString&, QObject* object) {
  auto* bar = qobject_cast<TransportBar*>(object);
  // Null for another class leaves the object to Qt's other factories.
  return bar != nullptr ? new TransportBarAccessible(bar) : nullptr;
}

}  // namespace

TransportBar::TransportBar(Workspace* workspace, SharedMonitorActions actions, QWidget* parent)
    : QWidget(parent), workspace_(workspace), actions_(std::move(actions)) {
  // The initialiser runs for the first bar only; later bars find the factory installed.
  static const bool installed = [] {
    QAccessible::installFactory(transportBarFactory);
    return true;
  }();
  (void)installed;
  setObjectName(QStringLiteral("TransportBar"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Keeps the order of the candidates, fullest first, which choose() relies on to find the most
  // detail that fits.
  for (std::size_t i = 0; i < candidates.size(); ++i) rows_[i] = makeRow(candidates[i]);
  setFixedHeight(currentSizes().length(barHeight));
  // A new text size changes the width the rows need, so the choice is made again even if the bar's
  // own width stays the same.
  followTextScale(this, [this] {
    setFixedHeight(currentSizes().length(barHeight));
    choose();
  });
  if (Workspace* ws = workspace_.data()) {
    connect(&ws->playback(), &PlaybackEngine::rateChanged, this, &TransportBar::refresh);
    connect(ws, &Workspace::timelineChanged, this, &TransportBar::refresh);
  }
  // The signals tell only of later changes, so the present state is read once here.
  refresh();
  choose();
}

TransportBar::Row TransportBar::makeRow(Candidate candidate) {
  Row row;
  row.widget = new QWidget(this);
  // The explicit hide keeps the row from appearing along with the bar; choose() alone shows it.
  row.widget->hide();
  auto* layout = new TransportBarLayout(gap, row.widget);
  row.timecode = new TimecodeButton(workspace_, candidate.compact, row.widget);
  // TransportBarLayout goes by index, so the order of the three addWidget() calls on it is the
  // order from leading to trailing edge.
  layout->addWidget(row.timecode);

  row.transport = new QWidget(row.widget);
  auto* buttons = new QHBoxLayout(row.transport);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(2);
  auto icon = [&](const char* symbol, const char* help, auto action) {
    auto* button = new IconButton(symbol, QString::fromUtf8(help), iconSize, row.transport);
    // The action is captured by value because the click comes after makeRow() has returned. The
    // workspace is looked up at each click, since it may be gone by then.
    connect(button, &QAbstractButton::clicked, this, [this, action] {
      if (Workspace* ws = workspace_.data()) action(*ws);
    });
    buttons->addWidget(button);
    return button;
  };
  row.buttons[0] =
      icon("backward.end.fill", "Go to Start (Home)", [](Workspace& w) { w.goToStart(); });
  row.buttons[1] =
      icon("backward.frame.fill", "Step Back One Frame (←)", [](Workspace& w) { w.step(-1); });
  row.play = new PlayButton(row.transport);
  connect(row.play, &QAbstractButton::clicked, this, [this] {
    if (Workspace* ws = workspace_.data()) ws->togglePlay();
  });
  buttons->addSpacing(4);
  buttons->addWidget(row.play);
  buttons->addSpacing(4);
  row.buttons[2] =
      icon("forward.frame.fill", "Step Forward One Frame (→)", [](Workspace& w) { w.step(1); });
  row.buttons[3] = icon("forward.end.fill", "Go to End (End)", [](Workspace& w) { w.goToEnd(); });
  layout->addWidget(row.transport);

  row.controls = new MonitorControls(workspace_, candidate.level, actions_, row.widget);
  layout->addWidget(row.controls);
  // A group that grows or shrinks (a longer timecode, a new text size) asks for the choice again.
  row.widget->installEventFilter(this);
  return row;
}

void TransportBar::refresh() {
  Workspace* ws = workspace_.data();
  if (!ws) return;
  // A rate other than zero counts as playing, so the button offers Pause in reverse play as well.
  const bool playing = ws->playback().rate() != 0;
  const bool any = ws->timeline().count > 0;
  for (Row& row : rows_) {
    row.play->setPlaying(playing);
    // Disabling the container turns off its five buttons together and leaves the timecode and the
    // monitor controls alone.
    row.transport->setEnabled(any);
  }
}

bool TransportBar::eventFilter(QObject* watched, QEvent* event) {
  // The event is still passed on afterwards, so the row lays itself out as usual.
  if (event->type() == QEvent::LayoutRequest) choose();
  return QWidget::eventFilter(watched, event);
}

void TransportBar::choose() {
  // A bar 600 wide leaves 580. Groups of 120, 150 and 200 with two gaps of 8 need 486 and fit; in
  // a bar of 500 the room is 480 and the next row is tried.
  const double room = width() - 2 * sidePadding;
  // The last row is used when none fits, however narrow the bar.
  int chosen = static_cast<int>(rows_.size()) - 1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].widget->layout()->sizeHint().width() <= room) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  if (chosen != chosen_) {
    if (chosen_ >= 0) rows_[static_cast<std::size_t>(chosen_)].widget->hide();
    chosen_ = chosen;
    rows_[static_cast<std::size_t>(chosen_)].widget->show();
  }
  // Needed even when the choice stands, since the bar's size may have changed.
  placeRow();
}

void TransportBar::placeRow() {
  if (chosen_ < 0) return;
  const int padding = static_cast<int>(sidePadding);
  // Equal padding on both sides keeps the row's centre on the bar's centre, which is where the
  // layout puts the middle group. The width stops at 0 for a bar narrower than the padding.
  rows_[static_cast<std::size_t>(chosen_)].widget->setGeometry(
      padding, 0, std::max(0, width() - 2 * padding), height());
}

QSize TransportBar::sizeHint() const {
  const int height = currentSizes().length(barHeight);
  // Asks for the fullest row's width whichever row is on show, so a narrowed bar still asks for
  // the room to get its detail back.
  return {rows_[0].widget->layout()->sizeHint().width() + 2 * static_cast<int>(sidePadding),
          height};
}

QSize TransportBar::minimumSizeHint() const {
  // A minimum width of 0 lets the parent squeeze the bar past the point where each row gives way
  // to the next.
  return {0, currentSizes().length(barHeight)};
}

void TransportBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  choose();
}

void TransportBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::raised);
  painter.fillRect(QRect(0, 0, width(), 1), Theme::separator);
}

}  // namespace quorvale::app
