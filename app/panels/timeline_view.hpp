#pragma once

// The timeline's editing surface: the canvas that draws and takes the mouse, with the
// playhead above it. It keeps both in step with the workspace: a change of anything the
// timeline shows redraws the canvas once per turn of the event loop, and a moving playhead
// (or a new zoom or scroll) only moves the playhead view. It tells the workspace how wide the
// viewport is.

#include <QPointer>
#include <QWidget>
#include <vector>

namespace quorvale::app {

class ObservationLoop;
class PlayheadView;
class TimelineCanvasView;
class Workspace;

class TimelineView : public QWidget {
  Q_OBJECT

 public:
  explicit TimelineView(Workspace* workspace, QWidget* parent = nullptr);
  ~TimelineView() override;

  TimelineCanvasView* canvas() const { return canvas_; }
  PlayheadView* playhead() const { return playhead_; }

  // No change reaches the views afterwards.
  void stopLoops();
  bool hasLoops() const { return !loops_.empty(); }
  // Places, shows or hides the playhead for the playhead frame.
  void layoutPlayhead();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<Workspace> workspace_;
  TimelineCanvasView* canvas_;
  PlayheadView* playhead_;
  std::vector<ObservationLoop*> loops_;
};

}  // namespace quorvale::app
