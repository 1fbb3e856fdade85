#pragma once

// Lays out the transport bar's three groups: the first at the leading edge, the last at the
// trailing edge, the middle one centred in the bar while it fits between them, else centred in
// the room they leave. Anything other than exactly three items is not placed at all.

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <span>
#include <vector>

namespace quorvale::app {

class TransportBarLayout : public QLayout {
  Q_OBJECT

 public:
  explicit TransportBarLayout(double gap, QWidget* parent = nullptr);
  ~TransportBarLayout() override;

  double gap() const { return gap_; }

  // Where the three groups of `sizes` go in `bounds`; empty for any other count.
  static std::vector<QRectF> place(const QRectF& bounds, std::span<const QSizeF> sizes, double gap);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override { return {0, sizeHint().height()}; }
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

 private:
  const std::vector<QSizeF>& sizes() const;

  double gap_;
  QList<QLayoutItem*> items_;
  mutable std::optional<std::vector<QSizeF>> cache_;
};

}  // namespace quorvale::app
