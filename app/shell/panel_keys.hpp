#pragma once

// The keys that move between a window's panels: F6 and Shift+F6 take the focus round the bin,
// the monitor, the inspector and the timeline, making that panel the active one; Shift+F10 opens
// the context menu of what has the focus, the active panel's canvas when no control has it (the
// Menu key arrives from the desktop as the same request). However the focus arrives in a
// panel (Tab, a click, a sheet handing it back), that panel becomes the active one, so the
// keys that act on the active panel act where the focus is.

#include <QObject>
#include <QPointer>
#include <array>

class QWidget;

namespace quorvale::app {

class Workspace;

class PanelKeys : public QObject {
  Q_OBJECT

 public:
  // The panels in their cycle order: bin, monitor, inspector, timeline; `host` is where the keys
  // are registered and owns this.
  PanelKeys(Workspace& workspace, QWidget& host, std::array<QWidget*, 4> panels);

  void focusNextPanel(bool forward);
  void openContextMenu();

  // Where the focus goes in `panel`: its canvas, else its first Tab stop.
  static QWidget* focusTarget(QWidget& panel);
  // The panel's canvas, shown or not.
  static QWidget* canvasOf(QWidget& panel);

 private:
  // The panel holding the focus, else the active one.
  int currentPanel() const;

  QPointer<Workspace> workspace_;
  QWidget& host_;
  std::array<QPointer<QWidget>, 4> panels_;
};

}  // namespace quorvale::app
