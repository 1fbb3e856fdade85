#pragma once

// The bin's list: a header row of sort buttons over rows of a small thumbnail, the name with
// the pixel size beneath, and the Size, Taken and Uses columns. Size appears from 320 points of
// width, Taken from 440. Figures are set in the digits face so the columns align.

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QWidget>

#include "app/bin/bin_item_view.hpp"
#include "app/bin/bin_metrics.hpp"
#include "core/media/bin_order.hpp"

namespace quorvale::app {

class BinListView;
class Preferences;

// The Taken column's text: the date in the user's short format, or a dash.
QString binTakenText(const MediaAsset& asset);

// A click on a sort header: a new column starts ascending, the active one flips.
void binSortClick(Preferences& preferences, BinOrder order);

class BinListDelegate : public QAbstractItemDelegate {
  Q_OBJECT

 public:
  explicit BinListDelegate(BinListView& view);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  QRectF usageBadgeRect(const QRect& row, std::int64_t usage) const;

 private:
  BinListView& view_;
};

class BinListView : public BinItemView {
  Q_OBJECT

 public:
  BinListView(BinItemModel& model, BinServices services, QWidget* parent = nullptr);

  const BinMetrics& metrics() const { return metrics_; }
  BinListColumns columns() const { return columns_; }
  void setColumns(BinListColumns columns);
  BinListRowLayout rowLayout() const;

  QRect itemRect(int row) const override;
  int itemAt(QPoint contentPoint) const override;
  int contentHeight() const override;
  std::pair<int, int> rowsIn(int y0, int y1) const override;

 protected:
  void relayout() override;

 private:
  BinListDelegate delegate_;
  BinMetrics metrics_;
  BinListColumns columns_;
};

// One sortable column title; active while the bin is ordered by its column.
class BinSortHeader : public QAbstractButton {
  Q_OBJECT

 public:
  BinSortHeader(Preferences& preferences, QString title, BinOrder order, Qt::Alignment alignment,
                QWidget* parent = nullptr);
  bool isActive() const;
  BinOrder order() const { return order_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Preferences& preferences_;
  BinOrder order_;
  Qt::Alignment alignment_;
};

class BinListHeader : public QWidget {
  Q_OBJECT

 public:
  explicit BinListHeader(Preferences& preferences, QWidget* parent = nullptr);
  void setColumns(BinListColumns columns, int trailingExtra);
  BinSortHeader* nameHeader() const { return name_; }
  BinSortHeader* sizeHeader() const { return size_; }
  BinSortHeader* takenHeader() const { return taken_; }
  QRect usesRect() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  BinSortHeader* name_;
  BinSortHeader* size_;
  BinSortHeader* taken_;
  BinListColumns columns_;
  int trailingExtra_ = 0;
};

// The header over the rows; columns follow the width offered to it.
class BinList : public QWidget {
  Q_OBJECT

 public:
  BinList(BinItemModel& model, BinServices services, QWidget* parent = nullptr);
  BinListView* view() const { return view_; }
  BinListHeader* header() const { return header_; }
  BinListColumns columns() const { return view_->columns(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();
  BinListHeader* header_;
  BinListView* view_;
};

}  // namespace quorvale::app
