/*
 * Builds the four tab pages once and switches between them by visibility, so a hidden page keeps
 * its widgets. The editor state decides which page shows and whether the panel is active: a press
 * only changes that state, and the change signals lead back to showTab and setActive. The
 * constructor also calls both directly, because the signals report only later changes.
 */
#include "app/inspector/inspector_panel.hpp"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/inspector/audio_inspector.hpp"
#include "app/inspector/clip_inspector.hpp"
#include "app/inspector/inspector_tab_bar.hpp"
#include "app/inspector/overlays_inspector.hpp"
#include "app/inspector/sequence_inspector.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

InspectorPanel::InspectorPanel(Workspace& workspace, QWidget* parent)
    : Panel(QStringLiteral("Inspector"), parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabBar_ = new InspectorTabBar(workspace_);
  column->addWidget(tabBar_);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("inspector.scroll"));
  // Tab goes through the inspector's controls, and the area scrolls to each; it is no stop.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* pages = new QWidget;
  pages->setAutoFillBackground(true);
  QPalette palette = pages->palette();
  palette.setColor(QPalette::Window, Theme::panel);
  pages->setPalette(palette);
  auto* stack = new QVBoxLayout(pages);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  clip_ = new ClipInspector(workspace_);
  // tabContent uses the InspectorTab value as an index into this array, so the pages must stand in
  // the order of that enum.
  tabs_ = {clip_, new SequenceInspector(workspace_), new AudioInspector(workspace_),
           new OverlaysInspector(workspace_)};
  for (QWidget* tab : tabs_) {
    tab->hide();
    stack->addWidget(tab);
  }
  stack->addStretch(1);
  scroll_->setWidget(pages);
  column->addWidget(scroll_, 1);
  setContent(content);

  connect(&workspace_.editor(), &EditorState::inspectorTabsChanged, this, &InspectorPanel::showTab);
  connect(&workspace_.editor(), &EditorState::activePanelChanged, this,
          [this] { setActive(workspace_.editor().activePanel() == WorkspacePanel::inspector); });
  setActive(workspace_.editor().activePanel() == WorkspacePanel::inspector);
  showTab();
  // Presses go to the control under the pointer, not to this panel, so the filter sits on the
  // application to see them.
  qApp->installEventFilter(this);
}

InspectorPanel::~InspectorPanel() {
  // Removed here, before the base class destructor takes the content apart.
  qApp->removeEventFilter(this);
}

QWidget* InspectorPanel::currentTab() const {
  return tabContent(workspace_.editor().inspectorTabs().tab());
}

void InspectorPanel::showTab() {
  QWidget* shown = currentTab();
  // Hide first, so a slider being dragged in the old tab ends its drag before the new one shows.
  for (QWidget* tab : tabs_)
    if (tab != shown) tab->hide();
  shown->show();
}

bool InspectorPanel::eventFilter(QObject* watched, QEvent* event) {
  // The type test must precede the cast, since an application filter also sees objects that are
  // not widgets. isAncestorOf limits the rest to widgets inside the content.
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && content() &&
      content()->isAncestorOf(static_cast<QWidget*>(watched))) {
    if (workspace_.editor().activePanel() != WorkspacePanel::inspector)
      workspace_.editor().setActivePanel(WorkspacePanel::inspector);
  }
  return false;
}

}  // namespace quorvale::app
