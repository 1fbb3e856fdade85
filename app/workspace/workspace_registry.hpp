#pragma once

// The process-wide table of document windows and their workspaces, in registration order.
// It holds neither: an entry whose window or workspace went away is dropped at the next
// registration or removal and never answered.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quorvale::app {

class WorkspaceRegistry {
 public:
  static WorkspaceRegistry& shared();

  // Leaves exactly one entry for the pair, at the end: entries of the same window or of the
  // same workspace go first.
  void registerWindow(QObject* workspace, QWidget* window);
  // Forgets every entry of the workspace (and those whose workspace went away).
  void remove(QObject* workspace);

  QObject* workspace(const QWidget* window) const;
  QWidget* window(const QObject* workspace) const;
  std::vector<QObject*> allWorkspaces() const;

  // The workspace as its own type.
  template <class W>
  W* workspaceAs(const QWidget* window) const {
    return qobject_cast<W*>(workspace(window));
  }

 private:
  struct Entry {
    QPointer<QWidget> window;
    QPointer<QObject> workspace;
  };
  std::vector<Entry> entries_;
};

}  // namespace quorvale::app
