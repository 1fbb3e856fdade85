#pragma once

// The program monitor's picture: shows the frames the window's playback engine renders, at fit
// or at one canvas pixel per device pixel, tells the engine how many device pixels the picture
// covers (automatic quality renders at that size), makes the monitor the active panel when
// clicked and carries the safe-area guides over the picture.
//
// The canvas is the engine's single frame receiver while it is the newest canvas of its window;
// an older canvas that goes away leaves a newer one's delivery alone.

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "app/editor/editor_values.hpp"
#include "core/base/pixel_size.hpp"

namespace quorvale::app {

class SafeAreaGuidesView;
class Workspace;

class MonitorCanvasView : public QWidget {
  Q_OBJECT

 public:
  // Stands in for the display's ratio in every computation when set (the snapshot mode renders
  // for 2 on every display).
  static inline std::optional<double> backingScaleOverride;

  // Follows the workspace's zoom, sequence and guides preference when one is given.
  explicit MonitorCanvasView(Workspace* workspace, QWidget* parent = nullptr);
  ~MonitorCanvasView() override;

  MonitorZoom zoom() const { return zoom_; }
  void setZoom(MonitorZoom zoom);
  PixelSize canvasSize() const { return canvasSize_; }
  void setCanvasSize(PixelSize size);
  bool showsGuides() const { return showsGuides_; }
  void setShowsGuides(bool shows);

  // Where the picture lies in the view.
  QRectF imageFrame() const;
  double backingScale() const;
  SafeAreaGuidesView* guidesView() const { return guides_; }
  // The picture on show; null before the first frame.
  const QImage& image() const { return image_; }

  // Shows one frame; a null image shows black, as before the first frame.
  void showFrame(const QImage& image);
  // Gives up frame delivery while this canvas is still the engine's receiver.
  void detachFromPlayback();
  // Places the picture and the guides and reports the pixel size.
  void relayout();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void connectWorkspace();
  void watchScreen();
  // The frame as drawn into `target`: the image itself, or a copy smooth-scaled once when the
  // image is much larger than the picture (the painter's bilinear filter would alias).
  const QImage& drawable(const QRectF& target);

  QPointer<Workspace> workspace_;
  MonitorZoom zoom_ = MonitorZoom::fit;
  PixelSize canvasSize_{1920, 1080};
  bool showsGuides_ = false;
  SafeAreaGuidesView* guides_;
  QImage image_;
  QImage scaled_;
  qint64 scaledKey_ = 0;
  QRectF frame_;
  double lastScale_ = 0;
  bool watchingScreen_ = false;
};

}  // namespace quorvale::app
