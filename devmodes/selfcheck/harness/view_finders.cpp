/*
 * Picks the first writable line edit and lists menu actions depth first, with both `menuItems`
 * overloads going through the same recursive helper.
 */
#include "devmodes/selfcheck/harness/view_finders.hpp"

namespace quorvale::selfcheck {

QLineEdit* editableTextView(const QList<QLineEdit*>& fields) {
  for (QLineEdit* field : fields) {
    if (field != nullptr && !field->isReadOnly()) return field;
  }
  return nullptr;
}

namespace {
void appendFlattened(const QList<QAction*>& actions, QList<QAction*>& out) {
  for (QAction* action : actions) {
    if (action == nullptr) continue;
    // The action goes in before its menu is entered, which puts a submenu's title ahead of its
    // contents; an empty menu adds just its own action.
    out.append(action);
    if (QMenu* menu = action->menu()) appendFlattened(menu->actions(), out);
  }
}
}  // namespace

QList<QAction*> flattenMenuItems(const QList<QAction*>& actions) {
  QList<QAction*> out;
  appendFlattened(actions, out);
  return out;
}

QList<QAction*> menuItems(const QMenuBar* menuBar) {
  if (menuBar == nullptr) return {};
  return flattenMenuItems(menuBar->actions());
}

QList<QAction*> menuItems(const QMenu* menu) {
  if (menu == nullptr) return {};
  return flattenMenuItems(menu->actions());
}

}  // namespace quorvale::selfcheck
