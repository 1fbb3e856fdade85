#pragma once

// The timeline's drawing and event surface. It paints the whole timeline through
// `TimelineRenderer` into an image it keeps, at the screen's pixel ratio, and only a resize,
// a change of what the timeline shows, or a trim starting or ending draws it again; a paint
// otherwise copies the image, so the moving playhead above it costs nothing here. Mouse
// presses, drags and releases go through the core's `TimelineGesture` and its effects become
// workspace edits; the wheel and a pinch scroll and zoom; a right click opens the context
// menu; photos dragged from the bin or files from the file manager drop in at the slot under
// the pointer.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/panels/timeline_renderer.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/uuid.hpp"
#include "core/editor/timeline_gesture.hpp"

class QMenu;
class QMimeData;

namespace quorvale::app {

class TimelineCanvasView : public QWidget {
  Q_OBJECT

 public:
  // Starts importing dropped files (and folders) with clips inserted at a slot; returns at once.
  using ImportFiles = std::function<void(
      Workspace& workspace, std::vector<std::filesystem::path> files, std::int64_t slot)>;

  // Snapping pulls the playhead to cuts within this distance.
  static constexpr double snapPoints = 6;
  // Dragging this close to an edge scrolls by half the overshoot.
  static constexpr double autoscrollBand = 28;

  explicit TimelineCanvasView(Workspace* workspace, QWidget* parent = nullptr);
  ~TimelineCanvasView() override;

  Workspace* workspace() const { return workspace_; }
  const TimelineGesture& gesture() const { return gesture_; }
  const std::optional<Uuid>& trimmingClipID() const { return trimmingClipID_; }
  const std::optional<std::int64_t>& trimOriginal() const { return trimOriginal_; }
  // The tooltip of the trim in progress, found by the clip's identifier at every draw.
  std::optional<TimelineRenderer::TrimTooltip> trimTooltip() const;
  TimelineGesture::Region gestureRegion(double y) const;
  std::optional<double> snapDistance() const;

  // Marks the kept image as out of date and asks for a paint.
  void invalidate();
  // How many times the timeline was drawn (rather than copied) so far.
  int renderCount() const { return renderCount_; }
  const QImage& renderedImage() const { return image_; }

  // Esc: ends the gesture in progress without keeping it.
  void cancelGesture();

  // The context menu for a point of the canvas (nothing without the workspace); the caller
  // shows it and owns it.
  QMenu* makeContextMenu(QPoint point);
  // Where a menu asked for from the keyboard opens: on the first selected clip, else at the
  // playhead, in the clip lane.
  QPoint keyboardMenuPoint() const;

  // A drag over the canvas at a point: copy when its content can drop here (the indicator then
  // shows the slot), else ignore (the indicator is left alone).
  Qt::DropAction updateDrag(const QMimeData& payload, QPointF point);
  // The drop at a point; whether it was taken. The indicator is cleared either way.
  bool performDragOperation(const QMimeData& payload, QPointF point);
  void clearDropIndicator();

  void setImportFiles(ImportFiles importFiles) { importFiles_ = std::move(importFiles); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void press(QPointF point, Qt::KeyboardModifiers modifiers);
  void drag(QPointF point);
  void release();
  void applyEffects(const TimelineGesture::Effects& effects);
  void updateHover(QPointF point);
  void pushClosedHand();
  void popClosedHand();
  void endTrimState();
  void watchWorkspace();

  QPointer<Workspace> workspace_;
  TimelineGesture gesture_;
  std::optional<Uuid> trimmingClipID_;
  std::optional<std::int64_t> trimOriginal_;
  bool closedHand_ = false;
  bool dirty_ = true;
  int renderCount_ = 0;
  QImage image_;
  ImportFiles importFiles_;
};

}  // namespace quorvale::app
