#pragma once

// Finding the views a stage acts on inside a window, and listing a menu bar's commands.

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QWidget>

namespace quorvale::selfcheck {

// Every object of class View (subclasses included) in the tree under `root`, `root` first,
// then each child's subtree in child order (pre-order, depth first); empty for no root.
template <class View>
QList<View*> viewsOf(QObject* root) {
  QList<View*> found;
  if (root == nullptr) return found;
  if (auto* view = qobject_cast<View*>(root)) found.append(view);
  for (QObject* child : root->children()) found.append(viewsOf<View>(child));
  return found;
}

inline QList<QAbstractScrollArea*> scrollAreas(QObject* root) {
  return viewsOf<QAbstractScrollArea>(root);
}
// Text fields, the line edits inside spin boxes included.
inline QList<QLineEdit*> lineEdits(QObject* root) {
  return viewsOf<QLineEdit>(root);
}

// The first field that takes typing, or none.
QLineEdit* editableTextView(const QList<QLineEdit*>& fields);

// The actions in their order, each followed at once by the contents of its menu, recursively:
// separators, hidden and disabled actions included. The actions themselves, not copies.
QList<QAction*> flattenMenuItems(const QList<QAction*>& actions);

// `flattenMenuItems` of the menu bar's (or the menu's) actions; empty for none.
QList<QAction*> menuItems(const QMenuBar* menuBar);
QList<QAction*> menuItems(const QMenu* menu);

}  // namespace quorvale::selfcheck
