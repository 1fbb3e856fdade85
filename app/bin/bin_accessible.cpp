#include "app/bin/bin_accessible.hpp"

#include "app/bin/bin_item_view.hpp"
#include "app/bin/bin_list.hpp"
#include "app/kit/accessible_items.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

class BinAccessible : public AccessibleItemsView {
 public:
  explicit BinAccessible(BinItemView* view)
      : AccessibleItemsView(view, QAccessible::List), view_(view) {}

  std::vector<AccessibleItem> items() const override {
    const BinItemModel& model = view_->binModel();
    const bool list = qobject_cast<const BinListView*>(view_) != nullptr;
    const std::optional<Uuid>& anchor = model.workspace().editor().binAnchor();
    std::vector<AccessibleItem> items;
    const int rows = model.rowCount();
    items.reserve(static_cast<std::size_t>(rows));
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
      item.current = anchor == asset->id;
      item.pressable = true;
      item.rect = view_->visualRect(model.index(row));
      items.push_back(std::move(item));
    }
    return items;
  }

  void press(const QString& key) override {
    if (const auto id = Uuid::parse(key.toStdString()))
      view_->binModel().workspace().selectBinAsset(*id, SelectionLogic::Modifier::none);
  }

 private:
  BinItemView* view_;
};

}  // namespace

void watchBinAccessibility(BinItemView* view) {
  useAccessibleItemsView<BinItemView, BinAccessible>(view);
  auto refresh = [view] { refreshAccessibleItems(view); };
  const BinItemModel& model = view->binModel();
  QObject::connect(&model, &QAbstractItemModel::modelReset, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::dataChanged, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved, view, refresh);
  QObject::connect(&model, &QAbstractItemModel::layoutChanged, view, refresh);
  const EditorState& editor = model.workspace().editor();
  QObject::connect(&editor, &EditorState::binSelectionChanged, view, refresh);
  QObject::connect(&editor, &EditorState::binAnchorChanged, view, refresh);
}

}  // namespace quorvale::app
