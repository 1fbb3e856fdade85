/*
 * Presents the bin's grid and list to assistive technology as a flat run of items built afresh
 * from the model. items() walks the model's rows and gives one item per photo for the grid, or one
 * cell per shown column for the list. press() goes the other way, from an item's key to the
 * photo's id, and selects that photo in the workspace. Both rely on one key format: the id's text,
 * with a slash and a column name after it in the list's further cells. watchBinAccessibility
 * installs this on a view, then asks for a refresh when the model, the selection or the anchor
 * changes.
 */
#include "app/bin/bin_accessible.hpp"

#include "app/bin/bin_item_painting.hpp"
#include "app/bin/bin_item_view.hpp"
#include "app/bin/bin_list.hpp"
#include "app/kit/accessible_items.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/byte_count_text.hpp"

namespace quorvale::app {

namespace {

bool isList(const BinItemView* view) {
  return qobject_cast<const BinListView*>(view) != nullptr;
}

// The grid is a list of its photos; the list is a table of them, a row each, with the columns
// it shows (Name, then Size and Taken as the width allows, then Uses), so a reader hears a
// photo's size and uses as it moves along the row.
class BinAccessible : public AccessibleTableView {
 public:
  // The role is worked out from the argument because the base class is built before view_ is set.
  explicit BinAccessible(BinItemView* view)
      : AccessibleTableView(view, isList(view) ? QAccessible::Table : QAccessible::List),
        view_(view) {}

  // These must keep the order in which items() pushes its cells, since a cell's column number is
  // its place in that row. A grid has no columns and gives an empty list.
  QStringList columnTitles() const override {
    const auto* list = qobject_cast<const BinListView*>(view_);
    if (list == nullptr) return {};
    QStringList titles{QStringLiteral("Name")};
    if (list->columns().size) titles << QStringLiteral("Size");
    if (list->columns().date) titles << QStringLiteral("Taken");
    titles << QStringLiteral("Uses");
    return titles;
  }

  std::vector<AccessibleItem> items() const override {
    const BinItemModel& model = view_->binModel();
    const auto* listView = qobject_cast<const BinListView*>(view_);
    const bool list = listView != nullptr;
    const std::optional<Uuid>& anchor = model.workspace().editor().binAnchor();
    std::vector<AccessibleItem> items;
    const int rows = model.rowCount();
    items.reserve(static_cast<std::size_t>(rows));
    // Counts the rows given out, not the model's rows: if model row 1 has no asset it is skipped,
    // and model row 2 becomes table row 1, so the table has no gap.
    int tableRow = 0;
    for (int row = 0; row < rows; ++row) {
      const MediaAsset* asset = model.asset(row);
      if (asset == nullptr) continue;
      AccessibleItem item;
      item.key = QString::fromStdString(asset->id.text());
      item.name = QString::fromStdString(asset->fileName);
      item.selected = model.isSelected(row);
      if (list) {
        item.name += QStringLiteral(", %1 by %2")
                         .arg(static_cast<qint64>(asset->pixelWidth.value()))
                         .arg(static_cast<qint64>(asset->pixelHeight.value()));
      } else if (item.selected) {
        item.value = QStringLiteral("Selected");
      }
      // The cell shows OFFLINE over the picture; the reader says it too.
      if (model.isOffline(row))
        item.description = QStringLiteral("Offline. ") +
                           BinItemPainting::offlineHelp(
                               *asset, model.workspace().unreadableAssetIDs().contains(asset->id));
      // With no anchor the optional is empty and equals no id, so no photo is current.
      item.current = anchor == asset->id;
      item.pressable = true;
      item.rect = view_->visualRect(model.index(row));
      if (!list) {
        items.push_back(std::move(item));
        continue;
      }
      // The row's other cells, as the list shows them.
      const QRect rowRect = item.rect;
      // The key and selected state are copied now because item is moved into cells before the
      // other cells are made from them.
      const QString rowKey = item.key;
      const bool rowSelected = item.selected;
      const BinListRowLayout layout = listView->rowLayout();
      // Layout rectangles are relative to the row, so each is shifted by the row's corner: a place
      // at x 200, y 0 in a row at 0, 56 becomes 200, 56 in the view.
      const auto cell = [&](const QString& column, QString text, const QRect& place) {
        AccessibleItem c;
        c.key = rowKey + QLatin1Char('/') + column;
        c.name = std::move(text);
        c.role = QAccessible::Cell;
        c.selected = rowSelected;
        c.pressable = true;
        c.rect = place.translated(rowRect.topLeft());
        c.row = tableRow;
        return c;
      };
      std::vector<AccessibleItem> cells;
      item.role = QAccessible::Cell;
      item.row = tableRow;
      item.rect = layout.name.translated(rowRect.topLeft());
      // The name cell is the photo's own item: it keeps the bare id as its key and is the one cell
      // here given the offline description and the current mark.
      cells.push_back(std::move(item));
      if (listView->columns().size)
        cells.push_back(cell(QStringLiteral("size"),
                             QString::fromStdString(byteCountText(asset->fileSize)), layout.size));
      if (listView->columns().date) {
        const QString taken = binTakenText(*asset);
        // An undated photo still gets a cell, or its uses would move into the Taken column.
        cells.push_back(cell(QStringLiteral("taken"),
                             asset->dateTaken ? taken : QStringLiteral("No date"), layout.taken));
      }
      const std::int64_t usage = model.usage(row);
      cells.push_back(cell(
          QStringLiteral("uses"),
          usage >= 1 ? BinItemPainting::usageAccessibleName(usage) : QStringLiteral("Not used"),
          layout.uses));
      // Columns are numbered after the row is complete, so hidden ones leave no gap: Uses is
      // column 1 beside Name alone and column 3 when Size and Taken show too.
      for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].column = static_cast<int>(i);
        items.push_back(std::move(cells[i]));
      }
      ++tableRow;
    }
    return items;
  }

  // The part before the first slash is the id, so a bare id and the same id with "/size" select
  // the same photo. A key that doesn't parse is ignored.
  void press(const QString& key) override {
    // Every cell of a row is its photo's.
    if (const auto id = Uuid::parse(key.section(QLatin1Char('/'), 0, 0).toStdString()))
      view_->binModel().workspace().selectBinAsset(*id, SelectionLogic::Modifier::none);
  }

 private:
  BinItemView* view_;
};

}  // namespace

void watchBinAccessibility(BinItemView* view) {
  useAccessibleItemsView<BinItemView, BinAccessible>(view);
  // The view is also the context object of the connections below, so Qt drops them when it is
  // destroyed and the captured pointer isn't used after that.
  auto refresh = [view] { refreshAccessibleItems(view); };
  const BinItemModel& model = view->binModel();
  QObject::connect(&model, &QAbstractItemModel::modelReset, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::dataChanged, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::layoutChanged, view, refresh);
  // The current mark is read from the editor and not from a model row, so the model's signals
  // alone would leave it stale.
  const EditorState& editor = model.workspace().editor();
  QObject::connect(&editor, &EditorState::binSelectionChanged, view, refresh);
  QObject::connect(&editor, &EditorState::binAnchorChanged, view, refresh);
}

}  // namespace quorvale::app
