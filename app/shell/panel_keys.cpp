/*
 * Routes the panel keys and focus changes of one window to its panels and to the workspace's
 * active panel. The keys are actions registered on the host; they find the current panel or focus
 * widget, then move the focus or send a context menu event. Focus changes from any source write
 * the active panel back to the editor. Workspace and panels are held by guarded pointers, which
 * turn null if their object is deleted first, so they are checked before use.
 */
#include "app/shell/panel_keys.hpp"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QWidget>

#include "app/keys/focus_keys.hpp"
#include "app/keys/key_chord_bridge.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {

namespace {

// Indexed like panels_: a position found in one is looked up in the other, so both must keep the
// same sequence.
constexpr std::array<WorkspacePanel, 4> order{WorkspacePanel::bin, WorkspacePanel::monitor,
                                              WorkspacePanel::inspector, WorkspacePanel::timeline};

bool takesFocusNow(const QWidget& widget) {
  return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

PanelKeys::PanelKeys(Workspace& workspace, QWidget& host, std::array<QWidget*, 4> panels)
    : QObject(&host), workspace_(&workspace), host_(host) {
  for (std::size_t i = 0; i < panels.size(); ++i) panels_[i] = panels[i];
  const auto addKey = [this](QKeySequence key, auto run) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    host_.addAction(action);
    connect(action, &QAction::triggered, this, run);
  };
  const auto catalogKey = [](ShortcutID id) {
    return keySequence(ShortcutCatalog::shortcut(id).chord);
  };
  addKey(catalogKey(ShortcutID::nextPanel), [this] { focusNextPanel(true); });
  addKey(catalogKey(ShortcutID::previousPanel), [this] { focusNextPanel(false); });
  addKey(QKeySequence(Qt::SHIFT | Qt::Key_F10), [this] { openContextMenu(); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    Workspace* w = workspace_.data();
    // The signal is application-wide. A dialog is its own window, so focus moving into it leaves
    // the active panel as it was, and so does focus leaving the application.
    if (w == nullptr || now == nullptr || now->window() != host_.window()) return;
    for (std::size_t i = 0; i < panels_.size(); ++i)
      if (panels_[i] && panels_[i]->isAncestorOf(now)) w->editor().setActivePanel(order[i]);
  });
}

// A visible, enabled canvas is returned as soon as the walk meets it, even after a Tab stop; the
// first Tab stop is only remembered in case no canvas turns up. Null when neither is found.
QWidget* PanelKeys::focusTarget(QWidget& panel) {
  QWidget* firstStop = nullptr;
  for (QWidget* w = panel.nextInFocusChain(); w != &panel && panel.isAncestorOf(w);
       w = w->nextInFocusChain()) {
    if (!w->isVisible() || !w->isEnabled()) continue;
    if (focusKind(w) == FocusKind::canvas) return w;
    if (firstStop == nullptr && takesFocusNow(*w)) firstStop = w;
  }
  // The focus chain of a panel whose children were made before it was placed may start
  // outside it; its children in creation order then.
  if (firstStop == nullptr) {
    for (QWidget* w : panel.findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled()) continue;
      if (focusKind(w) == FocusKind::canvas) return w;
      if (firstStop == nullptr && takesFocusNow(*w)) firstStop = w;
    }
  }
  return firstStop;
}

QWidget* PanelKeys::canvasOf(QWidget& panel) {
  for (QWidget* w : panel.findChildren<QWidget*>())
    if (focusKind(w) == FocusKind::canvas) return w;
  return nullptr;
}

int PanelKeys::currentPanel() const {
  // The window remembers its focus widget while it is inactive, so this works then too.
  // isAncestorOf is false for the panel itself, so focus on the bare panel falls through to the
  // active one.
  const QWidget* focus = host_.window()->focusWidget();
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (panels_[i] && focus && panels_[i]->isAncestorOf(focus)) return static_cast<int>(i);
  }
  if (Workspace* w = workspace_.data()) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i] == w->editor().activePanel()) return static_cast<int>(i);
  }
  return -1;
}

void PanelKeys::focusNextPanel(bool forward) {
  Workspace* workspace = workspace_.data();
  if (workspace == nullptr) return;
  const int count = static_cast<int>(panels_.size());
  int index = currentPanel();
  for (int tries = 0; tries < count; ++tries) {
    // Backwards adds count - 1 instead of subtracting 1, which keeps the remainder from going
    // negative: from 0, (0 + 3) % 4 is 3. With no current panel the first step lands on 0 or 3.
    index = index < 0 ? (forward ? 0 : count - 1) : (index + (forward ? 1 : count - 1)) % count;
    QWidget* panel = panels_[static_cast<std::size_t>(index)];
    if (panel == nullptr || !panel->isVisible()) continue;
    // Set before the focus moves, so a visible panel with nothing to focus still becomes active.
    workspace->editor().setActivePanel(order[static_cast<std::size_t>(index)]);
    if (QWidget* target = focusTarget(*panel)) target->setFocus(Qt::ShortcutFocusReason);
    return;
  }
}

void PanelKeys::openContextMenu() {
  QWidget* target = host_.window()->focusWidget();
  if (focusKind(target) == FocusKind::none) {
    const int index = currentPanel();
    QWidget* panel = index >= 0 ? panels_[static_cast<std::size_t>(index)].data() : nullptr;
    target = panel != nullptr ? focusTarget(*panel) : nullptr;
  }
  if (target == nullptr) return;
  // The widget places a menu asked for from the keyboard at what it has selected.
  const QPoint centre = target->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, centre, target->mapToGlobal(centre));
  // Delivered before the call returns, so the event can live on the stack.
  QApplication::sendEvent(target, &event);
}

}  // namespace quorvale::app
