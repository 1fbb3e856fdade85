/*
 * Presents the painted items of a widget as accessible children, created on request and matched to
 * the data by key. An element holds no item data: each question goes back through the view's
 * interface, which rereads `items()` if its snapshot is stale and then looks the key up. `refresh`
 * marks the snapshot stale and, while accessibility is active, compares old and new lists to send
 * events. The table variant lays rows and columns over the same flat child list. Elements are
 * registered with QAccessible, and the view keeps their ids so it can delete them when an item
 * goes or the view's interface is destroyed.
 */
#include "app/kit/accessible_items.hpp"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace quorvale::app {

namespace {

// Asking Qt for the interface creates it if the widget has none yet. The cast yields null when the
// widget answers with some other kind of interface.
AccessibleItemsView* viewInterface(QWidget* view) {
  if (view == nullptr) return nullptr;
  return dynamic_cast<AccessibleItemsView*>(QAccessible::queryAccessibleInterface(view));
}

// One item: it holds only its view and key and asks the view for everything else, so it
// never shows what the view no longer has.
class ItemInterface : public QAccessibleInterface,
                      public QAccessibleActionInterface,
                      public QAccessibleTableCellInterface {
 public:
  ItemInterface(QWidget* view, QString key) : view_(view), key_(std::move(key)) {}

  bool isValid() const override {
    AccessibleItem item;
    return current(item);
  }
  // An item has no QObject behind it, so events about it are built from the interface itself.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    AccessibleItem item;
    if (!current(item)) return {};
    switch (t) {
      case QAccessible::Name:
        return item.name;
      case QAccessible::Description:
        return item.description;
      case QAccessible::Value:
        return item.value;
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  // Only the corner is mapped, the size stays: an item at (10, 20) of 100 by 80 in a view whose
  // origin is at (300, 200) on screen gives (310, 220), 100 by 80. An item without an area gives
  // an empty rectangle.
  QRect rect() const override {
    AccessibleItem item;
    const QWidget* view = view_.data();
    if (view == nullptr || !current(item) || item.rect.isEmpty()) return {};
    return QRect(view->mapToGlobal(item.rect.topLeft()), item.rect.size());
  }
  QAccessible::Role role() const override {
    AccessibleItem item;
    return current(item) ? item.role : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    AccessibleItem item;
    const QWidget* view = view_.data();
    if (view == nullptr || !current(item)) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.selected = item.selected;
    s.focusable = true;
    // The view remembers its current item without keyboard focus, so both conditions are needed;
    // `focusChild` of the view applies the same pair.
    s.focused = item.current && view->hasFocus();
    s.invisible = !view->isVisible();
    // Partly visible counts as on screen: in a view 300 high, an item from y 290 to 370 still
    // intersects, while one starting at 320 is offscreen.
    s.offscreen = item.rect.isEmpty() || !view->rect().intersects(item.rect);
    return s;
  }

  // The result is a bare pointer, so each case must cast to the exact base first; with several
  // bases, `this` alone could be the wrong address. The cell interface is offered only to items
  // that carry a row.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TableCellInterface) {
      AccessibleItem item;
      if (current(item) && item.row >= 0) return static_cast<QAccessibleTableCellInterface*>(this);
    }
    return nullptr;
  }

  // A cell of a table view: where it stands, one row and one column large.
  bool isSelected() const override {
    AccessibleItem item;
    return current(item) && item.selected;
  }
  // Column titles are not cells of their own; a reader gets them from `columnDescription` of the
  // table.
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override {
    AccessibleItem item;
    return current(item) ? item.column : -1;
  }
  int rowIndex() const override {
    AccessibleItem item;
    return current(item) ? item.row : -1;
  }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }
  QStringList actionNames() const override {
    AccessibleItem item;
    return current(item) && item.pressable ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    // `actionNames` looks the item up again, so a press is refused if the item has stopped being
    // pressable since the names were listed.
    if (name != pressAction() || !actionNames().contains(name)) return;
    QWidget* view = view_.data();
    if (view == nullptr) return;
    // After the asking call has returned, as a click's work would be; not at all when the
    // view is gone by then (the timer goes with its context).
    QTimer::singleShot(0, view, [view, key = key_] {
      // The lambda holds a copy of the key because this element may be deleted before the timer
      // fires. The interface and the enabled state are looked up only now, as both can change in
      // between. The item can go in that time too, so `press` may receive a key that `items()` no
      // longer lists.
      if (AccessibleItemsView* face = viewInterface(view); face && view->isEnabled())
        face->press(key);
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool current(AccessibleItem& item) const {
    const AccessibleItemsView* face = viewInterface(view_.data());
    return face != nullptr && face->item(key_, item);
  }

  // Becomes null when the widget is destroyed, which the methods test before using it.
  QPointer<QWidget> view_;
  QString key_;
};

}  // namespace

AccessibleItemsView::AccessibleItemsView(QWidget* widget, QAccessible::Role role,
                                         const QString& name)
    : QAccessibleWidget(widget, role), name_(name) {}

// The elements belong to QAccessible's registry, so they are deleted by id rather than with
// `delete`.
AccessibleItemsView::~AccessibleItemsView() {
  for (const QAccessible::Id id : std::as_const(made_)) QAccessible::deleteAccessibleInterface(id);
}

// Const because plain queries trigger it; the cached members are mutable for that reason. It costs
// one flag test while nothing has changed.
void AccessibleItemsView::snapshot(bool announce) const {
  if (!stale_) return;
  items_ = items();
  indexByKey_.clear();
  indexByKey_.reserve(static_cast<qsizetype>(items_.size()));
  // Keys must be unique: for a repeated key the later index would win here, and both items would
  // share one element.
  for (std::size_t i = 0; i < items_.size(); ++i)
    indexByKey_.insert(items_[i].key, static_cast<int>(i));
  // Cleared before the sweep, so a query made by a listener during an ObjectDestroyed event uses
  // the new list and does not start another read.
  stale_ = false;
  for (auto it = made_.begin(); it != made_.end();) {
    if (indexByKey_.contains(it.key())) {
      ++it;
      continue;
    }
    // The event needs a live interface, so it goes out before the deletion.
    if (announce) {
      QAccessibleEvent gone(QAccessible::accessibleInterface(it.value()),
                            QAccessible::ObjectDestroyed);
      QAccessible::updateAccessibility(&gone);
    }
    QAccessible::deleteAccessibleInterface(it.value());
    it = made_.erase(it);
  }
}

bool AccessibleItemsView::item(const QString& key, AccessibleItem& out) const {
  snapshot();
  const auto found = indexByKey_.constFind(key);
  if (found == indexByKey_.constEnd()) return false;
  out = items_[static_cast<std::size_t>(*found)];
  return true;
}

// Keeps one element per key, so a reader gets the same one each time. It does not check that the
// item exists; callers pass keys taken from `items_`.
QAccessibleInterface* AccessibleItemsView::interfaceFor(const QString& key) const {
  if (const auto found = made_.constFind(key); found != made_.constEnd())
    return QAccessible::accessibleInterface(*found);
  auto* face = new ItemInterface(widget(), key);
  made_.insert(key, QAccessible::registerAccessibleInterface(face));
  return face;
}

int AccessibleItemsView::childCount() const {
  snapshot();
  return static_cast<int>(items_.size());
}

QAccessibleInterface* AccessibleItemsView::child(int index) const {
  snapshot();
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return interfaceFor(items_[static_cast<std::size_t>(index)].key);
}

// Searches the elements made so far by pointer, then turns the key into its present index, so the
// answer follows an item that has moved. A foreign interface gives -1.
int AccessibleItemsView::indexOfChild(const QAccessibleInterface* child) const {
  snapshot();
  for (auto it = made_.constBegin(); it != made_.constEnd(); ++it) {
    if (QAccessible::accessibleInterface(it.value()) != child) continue;
    return indexByKey_.value(it.key(), -1);
  }
  return -1;
}

// Takes screen coordinates. Where items overlap, the earlier one in reading order wins.
QAccessibleInterface* AccessibleItemsView::childAt(int x, int y) const {
  snapshot();
  const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
  for (const AccessibleItem& item : items_)
    if (item.rect.contains(local)) return interfaceFor(item.key);
  return nullptr;
}

QAccessibleInterface* AccessibleItemsView::focusChild() const {
  if (!widget()->hasFocus()) return nullptr;
  snapshot();
  for (const AccessibleItem& item : items_)
    if (item.current) return interfaceFor(item.key);
  return nullptr;
}

// A name set on the widget itself takes precedence over the one given at construction.
QString AccessibleItemsView::text(QAccessible::Text t) const {
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && !name_.isEmpty())
    return name_;
  return QAccessibleWidget::text(t);
}

void AccessibleItemsView::refresh() {
  if (!QAccessible::isActive()) {
    // Nobody listens: the items are read afresh when next asked for, and the elements of
    // items that went are dropped then.
    stale_ = true;
    return;
  }
  // A stale snapshot is no basis for comparison: before the first read, for instance, every item
  // would look new. The list is then read but no additions or changes are announced.
  const bool hadSnapshot = !stale_;
  const std::vector<AccessibleItem> before = std::exchange(items_, {});
  const QHash<QString, int> beforeIndex = std::exchange(indexByKey_, {});
  stale_ = true;
  snapshot(true);
  if (!hadSnapshot) return;
  auto send = [this](const QString& key, QAccessible::Event type) {
    QAccessibleEvent event(interfaceFor(key), type);
    QAccessible::updateAccessibility(&event);
  };
  QString wasCurrent;
  for (const AccessibleItem& old : before)
    if (old.current) wasCurrent = old.key;
  QString nowCurrent;
  for (const AccessibleItem& now : items_) {
    // Noted before the test for new items, so an item that is both new and current still gets its
    // Focus event below.
    if (now.current) nowCurrent = now.key;
    // Matching by key keeps shifted items quiet: going from a, b to a, c, b announces only c, and
    // b is compared with its old entry at index 1.
    const auto was = beforeIndex.constFind(now.key);
    if (was == beforeIndex.constEnd()) {
      send(now.key, QAccessible::ObjectCreated);
      continue;
    }
    // Only elements a reader has asked for can have listeners.
    if (!made_.contains(now.key)) continue;
    const AccessibleItem& old = before[static_cast<std::size_t>(*was)];
    // A selection event is what reaches a reader as the selected state's change.
    if (old.selected != now.selected)
      send(now.key, now.selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    if (old.name != now.name) send(now.key, QAccessible::NameChanged);
    if (old.description != now.description) send(now.key, QAccessible::DescriptionChanged);
  }
  // Sent after the loop, so a new item is announced before it is named as the focus. Comparing
  // keys means a current item that merely moved sends nothing.
  if (!nowCurrent.isEmpty() && nowCurrent != wasCurrent && widget()->hasFocus())
    send(nowCurrent, QAccessible::Focus);
}

AccessibleTableView::AccessibleTableView(QWidget* widget, QAccessible::Role role,
                                         const QString& name)
    : AccessibleItemsView(widget, role, name) {}

// The titles are asked for on each query, so a view can offer the table interface at one time and
// act as a plain list at another.
void* AccessibleTableView::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface && !columnTitles().isEmpty())
    return static_cast<QAccessibleTableInterface*>(this);
  return AccessibleItemsView::interface_cast(type);
}

int AccessibleTableView::columnCount() const {
  return static_cast<int>(columnTitles().size());
}

// Expects whole rows: 12 items in 4 columns give 3 rows, and so would 14. Without columns there is
// nothing to divide by, and the count is 0.
int AccessibleTableView::rowCount() const {
  const int columns = columnCount();
  return columns > 0 ? childCount() / columns : 0;
}

// Cells lie row by row: with 4 columns, row 2 column 1 is child 9. The column needs its own check,
// since row 0 column 4 would otherwise land on row 1 column 0; a row past the end is caught by
// `child`.
QAccessibleInterface* AccessibleTableView::cellAt(int row, int column) const {
  const int columns = columnCount();
  if (row < 0 || column < 0 || column >= columns) return nullptr;
  return child(row * columns + column);
}

QString AccessibleTableView::columnDescription(int column) const {
  return columnTitles().value(column);
}

int AccessibleTableView::selectedCellCount() const {
  return static_cast<int>(selectedCells().size());
}

// Goes through `child`, so it creates an element for every item, selected or not, and those stay
// in `made_` until their items go.
QList<QAccessibleInterface*> AccessibleTableView::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (int i = 0; i < childCount(); ++i)
    if (QAccessibleInterface* cell = child(i); cell != nullptr && cell->state().selected)
      cells.push_back(cell);
  return cells;
}

// A row counts as selected when its first cell is; with 3 columns, children 0, 3, 6 and so on are
// asked.
QList<int> AccessibleTableView::selectedRows() const {
  QList<int> rows;
  const int columns = columnCount();
  for (int row = 0; columns > 0 && row < rowCount(); ++row)
    if (QAccessibleInterface* first = child(row * columns); first && first->state().selected)
      rows.push_back(row);
  return rows;
}

// An interface that is already of this kind is kept, so a repeated call does not discard the
// elements it has made.
void adoptAccessibleItemsView(QWidget* view) {
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
  if (made != nullptr && dynamic_cast<AccessibleItemsView*>(made) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// If this call is what creates the interface, nothing has been read yet and `refresh` sends no
// events.
void refreshAccessibleItems(QWidget* view) {
  if (AccessibleItemsView* face = viewInterface(view)) face->refresh();
}

}  // namespace quorvale::app
