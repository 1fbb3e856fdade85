/*
 * Serves the workspace's visible assets as a flat list and keeps its own copies of the selection,
 * usage and offline state. Changes arrive by two paths. Those that can alter which assets show, or
 * their order, go to recompute(), which resets the model; the others compare the new state with
 * the kept copy and report the differing rows through touch(). The comparison has to happen before
 * the copy is replaced, because the old copy is the only record of what the views last showed.
 */
#include "app/bin/bin_item_model.hpp"

#include <algorithm>

#include "app/workspace/workspace.hpp"

namespace quorvale::app {

BinItemModel::BinItemModel(Workspace& workspace, QObject* parent)
    : QAbstractListModel(parent), workspace_(workspace) {
  // The copies are filled before any signal is connected, so the first change is compared with
  // real state and not with empty sets.
  selection_ = workspace.editor().binSelection();
  usage_ = workspace.usage();
  offline_ = workspace.missingAssetIDs();
  recompute();
  connect(&workspace, &Workspace::assetsChanged, this, &BinItemModel::recompute);
  connect(&workspace.editor(), &EditorState::binSearchChanged, this, &BinItemModel::recompute);
  connect(&workspace.preferences(), &Preferences::binOrderChanged, this, &BinItemModel::recompute);
  connect(&workspace.preferences(), &Preferences::binAscendingChanged, this,
          &BinItemModel::recompute);
  connect(&workspace.editor(), &EditorState::binSelectionChanged, this,
          &BinItemModel::selectionChanged);
  connect(&workspace, &Workspace::usageChanged, this, &BinItemModel::usageChanged);
  connect(&workspace, &Workspace::missingAssetIDsChanged, this, &BinItemModel::offlineChanged);
}

int BinItemModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is an item, and items in a flat list have no children.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

// The pointer goes into items_, so it holds only until recompute() next replaces the list. Don't
// keep it across events.
const MediaAsset* BinItemModel::asset(int row) const {
  if (row < 0 || row >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<std::size_t>(row)];
}

// Gives -1 for an asset that is not in the visible list, such as one the search hides. The change
// handlers rely on this to skip it.
int BinItemModel::rowOf(const Uuid& id) const {
  auto found = rows_.find(id);
  return found == rows_.end() ? -1 : found->second;
}

bool BinItemModel::isSelected(int row) const {
  const MediaAsset* item = asset(row);
  return item && selection_.contains(item->id);
}

std::int64_t BinItemModel::usage(int row) const {
  const MediaAsset* item = asset(row);
  if (!item) return 0;
  auto found = usage_.find(item->id);
  return found == usage_.end() ? 0 : found->second;
}

bool BinItemModel::isOffline(int row) const {
  const MediaAsset* item = asset(row);
  return item && offline_.contains(item->id);
}

// Walks the items and not the set, which gives display order and leaves out selected assets that
// are hidden.
std::vector<Uuid> BinItemModel::visibleSelection() const {
  std::vector<Uuid> ids;
  for (const MediaAsset& item : items_) {
    if (selection_.contains(item.id)) ids.push_back(item.id);
  }
  return ids;
}

QVariant BinItemModel::data(const QModelIndex& index, int role) const {
  const MediaAsset* item = asset(index.row());
  // An invalid index has row -1, for which asset() returns null, so it ends here too.
  if (!item || index.parent().isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(item->fileName);
    case Qt::AccessibleTextRole: {
      QString text = QString::fromStdString(item->fileName);
      if (accessibleDimensions_) {
        text += QStringLiteral(", %1 by %2")
                    .arg(static_cast<qlonglong>(item->pixelWidth))
                    .arg(static_cast<qlonglong>(item->pixelHeight));
      }
      return text;
    }
    case Qt::AccessibleDescriptionRole:
      return isSelected(index.row()) ? QStringLiteral("Selected") : QString();
    case SelectedRole:
      return isSelected(index.row());
    case UsageRole:
      return static_cast<qlonglong>(usage(index.row()));
    case OfflineRole:
      return isOffline(index.row());
    case AssetIDRole:
      return QString::fromStdString(item->id.text());
    default:
      return {};
  }
}

void BinItemModel::setAccessibleDimensions(bool on) {
  if (accessibleDimensions_ == on) return;
  accessibleDimensions_ = on;
  // An empty list has no first or last row to name in the notice.
  if (!items_.empty()) {
    emit dataChanged(index(0), index(rowCount() - 1), {Qt::AccessibleTextRole});
  }
}

void BinItemModel::recompute() {
  std::vector<MediaAsset> visible = workspace_.visibleBinAssets();
  // An equal list skips the reset, which would make the views lay out again. The counter lets the
  // first run through even for an empty bin, where both lists are empty and so equal.
  if (visible == items_ && recomputes_ > 0) return;
  ++recomputes_;
  // items_ and rows_ change together between these two calls. The views lay out again on the
  // modelReset signal that endResetModel() sends, when both must already agree.
  beginResetModel();
  items_ = std::move(visible);
  rows_.clear();
  rows_.reserve(items_.size());
  for (std::size_t row = 0; row < items_.size(); ++row) {
    rows_.emplace(items_[row].id, static_cast<int>(row));
  }
  endResetModel();
}

void BinItemModel::touch(const std::vector<int>& rows, const QList<int>& roles) {
  if (rows.empty()) return;
  // Many rows at once (select all): one notice for the span instead of one per row.
  if (rows.size() > 64) {
    // The rows come from hash containers in no useful order, hence the search for both ends. With
    // 65 rows between 3 and 900, one notice covers 3 to 900; unchanged rows in between are merely
    // redrawn.
    const auto [low, high] = std::ranges::minmax(rows);
    emit dataChanged(index(low), index(high), roles);
    return;
  }
  for (int row : rows) emit dataChanged(index(row), index(row), roles);
}

// Collects the rows on which the two sets differ. Going from {A, B} to {B, C}, the first loop
// finds C, the second finds A, and B is left alone.
void BinItemModel::selectionChanged() {
  IDSet now = workspace_.editor().binSelection();
  std::vector<int> rows;
  for (const Uuid& id : now) {
    if (!selection_.contains(id)) {
      if (int row = rowOf(id); row >= 0) rows.push_back(row);
    }
  }
  for (const Uuid& id : selection_) {
    if (!now.contains(id)) {
      if (int row = rowOf(id); row >= 0) rows.push_back(row);
    }
  }
  // Replaced before touch(), because views answering dataChanged read the state back through
  // isSelected().
  selection_ = std::move(now);
  touch(rows, {SelectedRole, Qt::AccessibleDescriptionRole});
}

void BinItemModel::usageChanged() {
  std::unordered_map<Uuid, std::int64_t> now = workspace_.usage();
  std::vector<int> rows;
  // A missing entry counts as 0, so an asset that appears with 0 uses is no change.
  auto count = [](const std::unordered_map<Uuid, std::int64_t>& map, const Uuid& id) {
    auto found = map.find(id);
    return found == map.end() ? std::int64_t{0} : found->second;
  };
  for (const auto& [id, uses] : now) {
    if (count(usage_, id) != uses) {
      if (int row = rowOf(id); row >= 0) rows.push_back(row);
    }
  }
  // Catches assets that left the map. From {A: 2, B: 1} to {A: 3}, the loop above reports A and
  // this one reports B.
  for (const auto& [id, uses] : usage_) {
    if (!now.contains(id)) {
      if (int row = rowOf(id); row >= 0) rows.push_back(row);
    }
  }
  usage_ = std::move(now);
  touch(rows, {UsageRole});
}

// Works as selectionChanged() does: both directions of the difference, then the new copy, then the
// notice.
void BinItemModel::offlineChanged() {
  IDSet now = workspace_.missingAssetIDs();
  std::vector<int> rows;
  for (const Uuid& id : now) {
    if (!offline_.contains(id)) {
      if (int row = rowOf(id); row >= 0) rows.push_back(row);
    }
  }
  for (const Uuid& id : offline_) {
    if (!now.contains(id)) {
      if (int row = rowOf(id); row >= 0) rows.push_back(row);
    }
  }
  offline_ = std::move(now);
  touch(rows, {OfflineRole});
}

}  // namespace quorvale::app
