#pragma once

// A painted view's items (the bin's photos, the timeline's clips) as elements of their own to
// assistive technology: the view's interface lists them as its children, each with a name, a
// description, its selected and focused states, its place on screen and a Press action. An
// item is known by a key that stays with it while the view changes, so a reader's element
// keeps naming the same photo or clip after items before it come and go.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QRect>
#include <QString>
#include <vector>

namespace quorvale::app {

struct AccessibleItem {
  QString key;  // unique within the view
  QString name;
  QString description;
  QString value;
  QAccessible::Role role = QAccessible::ListItem;
  bool selected = false;
  bool current = false;    // the keyboard's item in the view, focused while the view is
  bool pressable = false;  // Press runs `press` of the view's interface
  QRect rect;              // in the view's coordinates
  // A cell of an AccessibleTableView: its row and column; -1 for an item of a plain view.
  int row = -1;
  int column = -1;
};

class AccessibleItemsView : public QAccessibleWidget {
 public:
  AccessibleItemsView(QWidget* widget, QAccessible::Role role, const QString& name = {});
  ~AccessibleItemsView() override;

  // The items now, in reading order.
  virtual std::vector<AccessibleItem> items() const = 0;
  // What pressing the item with `key` does (a click on it).
  virtual void press(const QString& key) = 0;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;

  // The item with `key` as it is now; false when it is gone.
  bool item(const QString& key, AccessibleItem& out) const;

  // The items changed. While assistive technology listens, they are read at once and
  // listeners learn of added and removed items, new names and states, and of the focus on a
  // new current item while the view has the keyboard focus; else they are read when next
  // asked for.
  void refresh();

 private:
  QAccessibleInterface* interfaceFor(const QString& key) const;
  // Reads the items when they changed since; drops the elements of items that went, telling
  // listeners when `announce`.
  void snapshot(bool announce = false) const;

  QString name_;
  mutable std::vector<AccessibleItem> items_;
  mutable QHash<QString, int> indexByKey_;
  mutable bool stale_ = true;
  mutable QHash<QString, QAccessible::Id> made_;
};

// A painted view whose items are the cells of a table, row by row: to assistive technology a
// table with its size, its column titles and its cells, each knowing its row and column, so a
// reader moves along a row or down a column and names the column it is in.
class AccessibleTableView : public AccessibleItemsView, public QAccessibleTableInterface {
 public:
  AccessibleTableView(QWidget* widget, QAccessible::Role role, const QString& name = {});

  // The titles of the columns now; none makes the view a plain one.
  virtual QStringList columnTitles() const = 0;

  void* interface_cast(QAccessible::InterfaceType type) override;

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  int columnCount() const override;
  QString rowDescription(int) const override { return {}; }
  int rowCount() const override;
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override { return selectedRows().contains(row); }
  // Selection goes by the view's own commands (Press selects a photo as a click does).
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}
};

// Drops an interface Qt made for the view before the view's factory was installed (setting
// an accessible name makes one), so the next question gets the view's own.
void adoptAccessibleItemsView(QWidget* view);

// Makes `Interface` (an AccessibleItemsView made from a `View*`) the interface of every
// `View`, installing its factory once, and adopts `view`.
template <class View, class Interface>
void useAccessibleItemsView(View* view) {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      auto* widget = qobject_cast<View*>(object);
      return widget != nullptr ? new Interface(widget) : nullptr;
    });
    return true;
  }();
  (void)installed;
  adoptAccessibleItemsView(view);
}

// Calls `refresh` on the view's interface when it is one of these.
void refreshAccessibleItems(QWidget* view);

}  // namespace quorvale::app
