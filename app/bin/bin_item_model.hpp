#pragma once

// The photos the bin shows, searched and ordered, with each one's selection, usage and offline
// state. The list is recomputed only when the assets, the search text, the order or the
// direction change; a selection, usage or offline change tells the views only the rows it
// touched.

#include <QAbstractListModel>
#include <QPointer>
#include <unordered_map>
#include <vector>

#include "app/editor/editor_state.hpp"
#include "core/model/media_asset.hpp"

namespace quorvale::app {

class Workspace;

class BinItemModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    SelectedRole = Qt::UserRole + 1,
    UsageRole,
    OfflineRole,
    AssetIDRole,  // the identifier's text
  };

  explicit BinItemModel(Workspace& workspace, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Whether the accessible text names the pixel size too (the list does, the grid does not).
  void setAccessibleDimensions(bool on);

  const std::vector<MediaAsset>& items() const { return items_; }
  const MediaAsset* asset(int row) const;
  int rowOf(const Uuid& id) const;
  bool isSelected(int row) const;
  std::int64_t usage(int row) const;
  bool isOffline(int row) const;
  // The visible selected identifiers, in visible order.
  std::vector<Uuid> visibleSelection() const;
  // How many times the list was computed (a benchmark and tests watch it).
  std::int64_t recomputeCount() const { return recomputes_; }

  Workspace& workspace() const { return workspace_; }

 private:
  void recompute();
  void selectionChanged();
  void usageChanged();
  void offlineChanged();
  void touch(const std::vector<int>& rows, const QList<int>& roles);

  Workspace& workspace_;
  std::vector<MediaAsset> items_;
  std::unordered_map<Uuid, int> rows_;
  IDSet selection_;
  std::unordered_map<Uuid, std::int64_t> usage_;
  IDSet offline_;
  bool accessibleDimensions_ = false;
  std::int64_t recomputes_ = 0;
};

}  // namespace quorvale::app
