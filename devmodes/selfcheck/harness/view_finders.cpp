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
    out.append(action);
    if (QMenu* menu = action->menu()) appendFlattened(menu->actions(), out);
  }
}
}  // namespace

QList<QAction*> menuItems(const QMenuBar* menuBar) {
  QList<QAction*> out;
  if (menuBar != nullptr) appendFlattened(menuBar->actions(), out);
  return out;
}

QList<QAction*> menuItems(const QMenu* menu) {
  QList<QAction*> out;
  if (menu != nullptr) appendFlattened(menu->actions(), out);
  return out;
}

}  // namespace quorvale::selfcheck
