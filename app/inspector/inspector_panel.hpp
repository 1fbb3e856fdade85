#pragma once

// The inspector pane of a document window: the tab bar over a vertically scrolling area that
// shows the tab the window's editor state names. A press anywhere in it makes the inspector
// the active panel without taking the press from the control under the pointer.

#include <QWidget>
#include <array>

#include "app/kit/panel.hpp"
#include "core/editor/inspector_tab.hpp"

class QScrollArea;

namespace quorvale::app {

class ClipInspector;
class InspectorTabBar;
class Workspace;

class InspectorPanel : public Panel {
  Q_OBJECT

 public:
  explicit InspectorPanel(Workspace& workspace, QWidget* parent = nullptr);
  ~InspectorPanel() override;

  InspectorTabBar* tabBar() const { return tabBar_; }
  QScrollArea* scrollArea() const { return scroll_; }
  ClipInspector* clipInspector() const { return clip_; }
  QWidget* tabContent(InspectorTab tab) const { return tabs_.at(static_cast<std::size_t>(tab)); }
  // The tab content on show.
  QWidget* currentTab() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showTab();

  Workspace& workspace_;
  InspectorTabBar* tabBar_;
  QScrollArea* scroll_;
  ClipInspector* clip_;
  std::array<QWidget*, 4> tabs_{};
};

}  // namespace quorvale::app
