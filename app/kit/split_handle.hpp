#pragma once

// The handle between two panes: a 4-point gap the layout leaves free, with a hit band of 3
// points more on every side (10 points across) that lies over the panes' edges. A drag that
// starts after the pointer moved a point reports the translation along the axis since it
// began, measured on the screen so that the layout may move the handle meanwhile, and exactly
// one end, also when it is cut short (the handle hidden or destroyed, a sheet taking the
// pointer).

#include <QPoint>
#include <QWidget>
#include <functional>

#include "app/kit/drag_window_watch.hpp"

namespace quorvale::app {

class SplitHandle : public QWidget {
  Q_OBJECT

 public:
  // `vertical`: a bar between side-by-side panes, dragged left and right; `horizontal`: a bar
  // between stacked panes, dragged up and down.
  enum class Axis { vertical, horizontal };

  static constexpr int gap = 4;
  static constexpr int reach = 3;

  explicit SplitHandle(Axis axis, QWidget* parent = nullptr);
  ~SplitHandle() override;

  std::function<void(double)> onDrag;
  std::function<void()> onEnd;

  Axis axis() const { return axis_; }
  bool isDragging() const { return dragging_; }
  bool isHovering() const { return hovering_; }

  // The handle's rectangle for the gap it sits in, and placing it there above the panes.
  static QRect hitRect(const QRect& gapRect);
  void placeOver(const QRect& gapRect);

  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void endDrag();

  Axis axis_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool hovering_ = false;
  QPointF pressGlobal_;
  DragWindowWatch windowWatch_{[this] { endDrag(); }};
};

}  // namespace quorvale::app
