#pragma once

// The timeline pane of a document window: a header titled "Timeline" with the toolbar
// (snapping, zoom out, the zoom slider, zoom in, zoom to fit, and the clip count with the
// timeline's length), and below it the track headers beside the timeline view. A pane too low
// for every lane scrolls the headers and the lanes up and down together.

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QWidget>
#include <cstdint>

#include "app/kit/panel.hpp"
#include "core/base/frame_rate.hpp"

namespace quorvale::app {

class IconButton;
class TimelineTrackHeaders;
class TimelineView;
class Workspace;

class TimelinePanel : public Panel {
  Q_OBJECT

 public:
  // Steps of the zoom slider across its track.
  static constexpr int sliderSteps = 1000;

  explicit TimelinePanel(Workspace* workspace, QWidget* parent = nullptr);

  TimelineView* timelineView() const { return view_; }
  TimelineTrackHeaders* trackHeaders() const { return headers_; }
  IconButton* snapButton() const { return snap_; }
  IconButton* zoomOutButton() const { return zoomOut_; }
  IconButton* zoomInButton() const { return zoomIn_; }
  IconButton* zoomToFitButton() const { return zoomToFit_; }
  QSlider* zoomSlider() const { return slider_; }
  QLabel* clipCountLabel() const { return count_; }
  // The scrolling area around the track headers and the timeline view.
  QScrollArea* lanesArea() const { return lanes_; }

  // "1 clip · 00:00:03:00", or the frame count when frame numbers are shown.
  static QString clipCountText(std::int64_t count, std::int64_t totalFrames, bool frameNumbers,
                               const FrameRate& rate);

 private:
  void refresh();

  QPointer<Workspace> workspace_;
  IconButton* snap_;
  IconButton* zoomOut_;
  QSlider* slider_;
  IconButton* zoomIn_;
  IconButton* zoomToFit_;
  QLabel* count_;
  TimelineTrackHeaders* headers_;
  TimelineView* view_;
  QScrollArea* lanes_;
};

}  // namespace quorvale::app
