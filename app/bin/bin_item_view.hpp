#pragma once

// What the bin's grid and list share: an item view over the bin's model that lays items out by
// arithmetic, paints only the items in the exposed band and leaves selection to the workspace.
// A press and release without a drag is a tap (Ctrl toggles and wins over Shift, which
// extends); a double click adds the photo at the end of the timeline; a drag past the
// platform's distance carries the asset identifiers; the context menu is built on opening.
// Keys are left to the window's key router.

#include <QAbstractItemView>
#include <functional>
#include <optional>
#include <vector>

#include "app/bin/bin_item_model.hpp"
#include "app/bin/bin_item_painting.hpp"
#include "app/bin/bin_services.hpp"
#include "core/editor/selection_logic.hpp"

class QMimeData;

namespace quorvale::app {

class BinItemView : public QAbstractItemView {
  Q_OBJECT

 public:
  BinItemView(BinItemModel& model, BinServices services, QWidget* parent = nullptr);

  BinItemModel& binModel() const { return model_; }
  BinThumbnailTiles& tiles() { return tiles_; }

  // Content geometry (before scrolling); the layouts override all four. Not pure, because Qt
  // may ask while a layout is already being taken down.
  virtual QRect itemRect(int) const { return {}; }
  virtual int itemAt(QPoint) const { return -1; }
  virtual int contentHeight() const { return 0; }
  // The rows that may meet the content band y0…y1: first and one past the last.
  virtual std::pair<int, int> rowsIn(int, int) const { return {0, 0}; }

  // The identifiers a drag from `row` carries: the visible selection in visible order when the
  // row is selected, else the row's own.
  std::vector<Uuid> dragIdentifiers(int row) const;
  // Runs a drag of this mime data; a QDrag by default (tests catch the data instead).
  std::function<void(QMimeData*)> dragLauncher;
  // The menu the item at `row` shows (the caller owns and shows it).
  QMenu* contextMenuFor(int row);

  static SelectionLogic::Modifier modifierFor(Qt::KeyboardModifiers modifiers);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 protected:
  QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
  QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
  void updateGeometries() override;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void startDrag(Qt::DropActions) override {}

  // Called when the viewport's width or the text scale changed: recompute the layout.
  virtual void relayout() {}
  void layoutChanged();

 private:
  struct Press {
    QPoint position;
    int row = -1;
    Qt::KeyboardModifiers modifiers;
  };
  BinItemModel& model_;
  BinServices services_;
  BinThumbnailTiles tiles_;
  std::optional<Press> press_;
};

}  // namespace quorvale::app
