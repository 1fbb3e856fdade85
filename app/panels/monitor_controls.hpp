#pragma once

// The monitor's own controls at the right end of the transport bar: loop, guides, export frame
// and the zoom and quality menus; narrower, without export frame; narrowest, one "More" menu
// holding them all.

#include <QPointer>
#include <QWidget>

#include "app/panels/monitor_actions.hpp"

class QMenu;

namespace quorvale::app {

class IconButton;
class MonitorMenu;
class Workspace;

class MonitorControls : public QWidget {
  Q_OBJECT

 public:
  // `level` 0 shows every control, 1 all but export frame, 2 only "More".
  MonitorControls(Workspace* workspace, int level, SharedMonitorActions actions,
                  QWidget* parent = nullptr);

  int level() const { return level_; }
  IconButton* loopButton() const { return loop_; }
  IconButton* guidesButton() const { return guides_; }
  IconButton* exportButton() const { return export_; }
  MonitorMenu* zoomMenu() const { return zoom_; }
  MonitorMenu* qualityMenu() const { return quality_; }
  MonitorMenu* moreMenu() const { return more_; }

  // The items of each menu, added to `menu` with their checks read whenever it opens.
  static void addZoomItems(QMenu& menu, Workspace* workspace);
  static void addQualityItems(QMenu& menu, Workspace* workspace);
  static void addMoreItems(QMenu& menu, Workspace* workspace, SharedMonitorActions actions);

 private:
  void refresh();

  QPointer<Workspace> workspace_;
  int level_;
  SharedMonitorActions actions_;
  IconButton* loop_ = nullptr;
  IconButton* guides_ = nullptr;
  IconButton* export_ = nullptr;
  MonitorMenu* zoom_ = nullptr;
  MonitorMenu* quality_ = nullptr;
  MonitorMenu* more_ = nullptr;
};

}  // namespace quorvale::app
