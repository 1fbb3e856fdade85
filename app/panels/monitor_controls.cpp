/*
 * Builds the monitor's transport controls, as separate buttons and menus or as one combined menu,
 * and keeps them in step with the workspace. A click or menu choice asks the workspace for a
 * change or runs the export callback, and the handlers leave the visible state alone. Change
 * signals from the preferences, editor and timeline then call refresh, which rewrites buttons and
 * titles. Menu items take another path: they read the model when their menu is about to open. The
 * workspace is held through QPointer, so these callbacks do nothing once it is destroyed.
 */
#include "app/panels/monitor_controls.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <array>
#include <utility>

#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/panels/monitor_menu.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

constexpr int buttonSize = 26;

QString zoomTitle(MonitorZoom zoom) {
  return zoom == MonitorZoom::actual ? QStringLiteral("100%") : QStringLiteral("Fit");
}

// The switch has no default, so compilers that check enum switches can point out a quality added
// without a title.
QString qualityTitle(MonitorQuality quality) {
  switch (quality) {
    case MonitorQuality::auto_:
      return QStringLiteral("Auto");
    case MonitorQuality::full:
      return QStringLiteral("Full");
    case MonitorQuality::half:
      return QStringLiteral("½");
    case MonitorQuality::quarter:
      return QStringLiteral("¼");
  }
  // Reached only by a value outside the named cases, which gets an empty title.
  return {};
}

// Row order is menu order. The titles stay plain literals so the tables can be constexpr, and are
// decoded as UTF-8 when the items are made.
constexpr std::array zoomItems{std::pair{MonitorZoom::fit, "Fit in Window"},
                               std::pair{MonitorZoom::actual, "100% (Actual Pixels)"}};
constexpr std::array qualityItems{std::pair{MonitorQuality::auto_, "Auto (Match Monitor)"},
                                  std::pair{MonitorQuality::full, "Full Resolution"},
                                  std::pair{MonitorQuality::half, "Half Resolution"},
                                  std::pair{MonitorQuality::quarter, "Quarter Resolution"}};

// Runs `read` every time `menu` opens, so its checks show the model as it is then.
template <class Read>
void readOnShow(QMenu& menu, Read read) {
  // The menu is both sender and context, so the connection ends with it. Readers capture their
  // actions as raw pointers, which works because the same menu owns those actions.
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, std::move(read));
}

QString onOff(const char* name, bool on) {
  return QString::fromUtf8(name) + (on ? QStringLiteral(": On") : QStringLiteral(": Off"));
}

}  // namespace

// The items form no exclusive group. Triggering the ticked item makes Qt untick it, and the tick
// is right again only because the next opening compares each item with the model.
void MonitorControls::addZoomItems(QMenu& menu, Workspace* workspace) {
  QPointer<Workspace> ws(workspace);
  for (const auto& [zoom, title] : zoomItems) {
    QAction* item = menu.addAction(QString::fromUtf8(title));
    item->setCheckable(true);
    // Choosing the current zoom keeps it; the workspace writes only a different one.
    QObject::connect(item, &QAction::triggered, item, [ws, zoom = zoom] {
      // The init capture copies the value out of the loop's structured binding, so each item keeps
      // its own zoom.
      if (Workspace* w = ws.data()) w->setMonitorZoom(zoom);
    });
    readOnShow(menu, [ws, item, zoom = zoom] {
      if (Workspace* w = ws.data()) item->setChecked(w->editor().monitorZoom() == zoom);
    });
  }
}

void MonitorControls::addQualityItems(QMenu& menu, Workspace* workspace) {
  QPointer<Workspace> ws(workspace);
  for (const auto& [quality, title] : qualityItems) {
    QAction* item = menu.addAction(QString::fromUtf8(title));
    item->setCheckable(true);
    // The item also carries the raw value, such as "half", so it can be identified apart from its
    // title. The length is passed along, so no terminating zero is needed.
    item->setData(
        QString::fromUtf8(rawValue(quality).data(), static_cast<int>(rawValue(quality).size())));
    // Even the current quality renders the frame again when chosen.
    QObject::connect(item, &QAction::triggered, item, [ws, quality = quality] {
      if (Workspace* w = ws.data()) w->setMonitorQuality(quality);
    });
    readOnShow(menu, [ws, item, quality = quality] {
      if (Workspace* w = ws.data()) item->setChecked(w->preferences().monitorQuality() == quality);
    });
  }
}

void MonitorControls::addMoreItems(QMenu& menu, Workspace* workspace,
                                   SharedMonitorActions actions) {
  QPointer<Workspace> ws(workspace);
  QAction* loop = menu.addAction(QStringLiteral("Loop Playback"));
  loop->setCheckable(true);
  // Qt has already flipped the item's own tick by now. The workspace flips the stored setting
  // separately, and the next opening reads that setting back.
  QObject::connect(loop, &QAction::triggered, loop, [ws] {
    if (Workspace* w = ws.data()) w->toggleLoopPlayback();
  });
  QAction* guides = menu.addAction(QStringLiteral("Safe Area Guides"));
  guides->setCheckable(true);
  QObject::connect(guides, &QAction::triggered, guides, [ws] {
    if (Workspace* w = ws.data()) w->toggleSafeAreaGuides();
  });
  QAction* exportFrame = menu.addAction(QStringLiteral("Export Frame…"));
  // The lambda keeps its own copy of the shared actions and looks up the callback when triggered.
  // Null actions make the item do nothing.
  QObject::connect(exportFrame, &QAction::triggered, exportFrame, [actions] {
    if (actions) run(actions->exportFrame);
  });
  // One reader serves the three items. With the workspace gone they keep their last state.
  readOnShow(menu, [ws, loop, guides, exportFrame] {
    Workspace* w = ws.data();
    if (!w) return;
    loop->setChecked(w->preferences().loopPlayback());
    guides->setChecked(w->preferences().showSafeAreaGuides());
    exportFrame->setEnabled(w->timeline().count > 0);
  });
  menu.addSeparator();
  // The two helpers connect their own readers to this same menu, so one opening updates the whole
  // list.
  addZoomItems(menu, workspace);
  menu.addSeparator();
  addQualityItems(menu, workspace);
}

// The level is fixed here and decides which child pointers are set; the others stay null, and
// refresh relies on that. A null workspace still gives a full set of controls, but none of them
// follow a model.
MonitorControls::MonitorControls(Workspace* workspace, int level, SharedMonitorActions actions,
                                 QWidget* parent)
    : QWidget(parent), workspace_(workspace), level_(level), actions_(std::move(actions)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  if (level >= 2) {
    more_ = new MonitorMenu(QStringLiteral("More"),
                            QStringLiteral("Loop, guides, export frame, zoom and quality"), this);
    // Passes the member, because the parameter was moved from in the initializer list.
    addMoreItems(*more_->items(), workspace, actions_);
    row->addWidget(more_);
  } else {
    // The tooltip starts empty because it depends on the setting; refresh fills it in.
    loop_ = new IconButton("repeat", QString(), buttonSize, this);
    connect(loop_, &QAbstractButton::clicked, this, [this] {
      if (Workspace* w = workspace_.data()) w->toggleLoopPlayback();
    });
    row->addWidget(loop_);
    guides_ = new IconButton("squareshape.dashed.squareshape", QString(), buttonSize, this);
    connect(guides_, &QAbstractButton::clicked, this, [this] {
      if (Workspace* w = workspace_.data()) w->toggleSafeAreaGuides();
    });
    row->addWidget(guides_);
    if (level == 0) {
      export_ = new IconButton(
          "camera", withShortcut(QStringLiteral("Export Frame…"), ShortcutID::exportFrame),
          buttonSize, this);
      connect(export_, &QAbstractButton::clicked, this, [this] {
        if (actions_) run(actions_->exportFrame);
      });
      row->addWidget(export_);
    }
    zoom_ = new MonitorMenu(QStringLiteral("Fit"), QStringLiteral("Monitor zoom"), this);
    addZoomItems(*zoom_->items(), workspace);
    row->addWidget(zoom_);
    quality_ = new MonitorMenu(QStringLiteral("Auto"), QStringLiteral("Playback quality"), this);
    addQualityItems(*quality_->items(), workspace);
    row->addWidget(quality_);
  }
  // Connected at each level, although at level 2 refresh finds no control to update. With this
  // widget as the receiver, the connections end when it is destroyed.
  if (Workspace* ws = workspace_.data()) {
    Preferences& preferences = ws->preferences();
    connect(&preferences, &Preferences::loopPlaybackChanged, this, &MonitorControls::refresh);
    connect(&preferences, &Preferences::showSafeAreaGuidesChanged, this, &MonitorControls::refresh);
    connect(&preferences, &Preferences::monitorQualityChanged, this, &MonitorControls::refresh);
    connect(&ws->editor(), &EditorState::monitorZoomChanged, this, &MonitorControls::refresh);
    connect(ws, &Workspace::timelineChanged, this, &MonitorControls::refresh);
  }
  // Signals report later changes only, so the starting state has to be read once here, after the
  // children exist.
  refresh();
}

void MonitorControls::refresh() {
  Workspace* ws = workspace_.data();
  if (!ws) return;
  const Preferences& preferences = ws->preferences();
  if (loop_) {
    const bool on = preferences.loopPlayback();
    loop_->setOn(on);
    loop_->setToolTip(onOff("Loop Playback", on));
    // The accessible name repeats the tooltip, so assistive tools also get the state, as in "Loop
    // Playback: On".
    loop_->setAccessibleName(loop_->toolTip());
  }
  if (guides_) {
    const bool on = preferences.showSafeAreaGuides();
    guides_->setOn(on);
    guides_->setToolTip(onOff("Safe Area Guides", on));
    guides_->setAccessibleName(guides_->toolTip());
  }
  if (export_) export_->setEnabled(ws->timeline().count > 0);
  if (zoom_) zoom_->setTitle(zoomTitle(ws->editor().monitorZoom()));
  if (quality_) quality_->setTitle(qualityTitle(preferences.monitorQuality()));
}

}  // namespace quorvale::app
