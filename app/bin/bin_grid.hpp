#pragma once

// The bin's thumbnail grid: uniform cells in adaptive columns between the thumbnail size and
// 1.6 times it, a large thumbnail over each file name, the usage badge at the top-trailing and
// the offline badge at the top-leading corner.

#include <QAbstractItemDelegate>

#include "app/bin/bin_item_view.hpp"
#include "app/bin/bin_metrics.hpp"

namespace quorvale::app {

class BinGridView;

class BinGridDelegate : public QAbstractItemDelegate {
  Q_OBJECT

 public:
  explicit BinGridDelegate(BinGridView& view);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // Where the pieces of a cell lie, in the cell's coordinates.
  struct Parts {
    QRectF thumbnail, name, usage, offline;
  };
  Parts parts(const QRectF& cell, const QModelIndex& index) const;

 private:
  BinGridView& view_;
};

class BinGridView : public BinItemView {
  Q_OBJECT

 public:
  BinGridView(BinItemModel& model, BinServices services, QWidget* parent = nullptr);

  const BinGridLayout& gridLayout() const { return layout_; }
  const BinMetrics& metrics() const { return metrics_; }

  QRect itemRect(int row) const override;
  int itemAt(QPoint contentPoint) const override;
  int contentHeight() const override;
  std::pair<int, int> rowsIn(int y0, int y1) const override;

 protected:
  void relayout() override;

 private:
  BinGridDelegate delegate_;
  BinMetrics metrics_;
  BinGridLayout layout_;
};

}  // namespace quorvale::app
