/*
 * Maps windows to workspaces and back by scanning a small vector of QPointer pairs, which Qt
 * clears when an object is destroyed. Registration sweeps dead and conflicting entries before it
 * appends, so lookups can take the first match.
 */
#include "app/workspace/workspace_registry.hpp"

#include <algorithm>

namespace quorvale::app {

WorkspaceRegistry& WorkspaceRegistry::shared() {
  static WorkspaceRegistry registry;
  return registry;
}

void WorkspaceRegistry::registerWindow(QObject* workspace, QWidget* window) {
  // Erasing before the append keeps both directions unique: moving a workspace to another window,
  // or giving a window another workspace, leaves no older entry for a lookup to find first.
  std::erase_if(entries_, [&](const Entry& e) {
    return e.window.isNull() || e.workspace.isNull() || e.window.data() == window ||
           e.workspace.data() == workspace;
  });
  entries_.push_back(Entry{window, workspace});
}

void WorkspaceRegistry::remove(QObject* workspace) {
  std::erase_if(entries_, [&](const Entry& e) {
    return e.workspace.isNull() || e.workspace.data() == workspace;
  });
}

QObject* WorkspaceRegistry::workspace(const QWidget* window) const {
  for (const auto& e : entries_)
    if (!e.window.isNull() && e.window.data() == window) return e.workspace.data();
  return nullptr;
}

QWidget* WorkspaceRegistry::window(const QObject* workspace) const {
  for (const auto& e : entries_)
    if (!e.workspace.isNull() && e.workspace.data() == workspace) return e.window.data();
  return nullptr;
}

std::vector<QObject*> WorkspaceRegistry::allWorkspaces() const {
  std::vector<QObject*> out;
  for (const auto& e : entries_)
    if (!e.workspace.isNull()) out.push_back(e.workspace.data());
  return out;
}

}  // namespace quorvale::app
