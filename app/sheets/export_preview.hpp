#pragma once

// The export sheet's picture of the frame at the playhead: a 16:10 frame that shows the
// picture fitted at the sequence's aspect or, without one, the film symbol; and the driver
// that renders it on a worker with the window's own renderer, only when the project's revision
// or the playhead moves, one render at a time, dropping pictures that are stale on arrival.

#include <QImage>
#include <QObject>
#include <QWidget>
#include <memory>
#include <string>

#include "app/work/gui_relay.hpp"
#include "app/work/work_queue.hpp"
#include "core/base/pixel_size.hpp"

namespace quorvale::app {

class Workspace;

// At most 520 pixels on the longer side, never enlarged, each side even.
PixelSize exportPreviewSize(PixelSize sequence);
// The playhead's frame, or the last frame when the playhead lies past the end.
std::int64_t exportPreviewFrame(std::int64_t playhead, std::int64_t totalFrames);

class PreviewFrame : public QWidget {
  Q_OBJECT

 public:
  // `width` is the column's width; the frame keeps 16:10.
  PreviewFrame(int width, QWidget* parent = nullptr);
  void show(const QImage& image, double aspect);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  double aspect_ = 1;
};

class ExportPreview : public QObject {
  Q_OBJECT

 public:
  // `workspace` must outlive the preview. Renders the first picture at once.
  explicit ExportPreview(Workspace& workspace, QObject* parent = nullptr);
  ~ExportPreview() override;

  const QImage& image() const { return image_; }
  bool isRendering() const { return inFlight_; }
  int renders() const { return renders_; }

 signals:
  void imageChanged();

 private:
  std::string identity() const;
  void refresh();
  void start();
  void finished(const std::string& identity, const QImage& image);
  void setImage(const QImage& image);

  Workspace& workspace_;
  QImage image_;
  std::string shown_;  // the identity of the picture shown or being rendered
  bool inFlight_ = false;
  int renders_ = 0;
  WorkQueue worker_{1};
  std::shared_ptr<GuiRelay<ExportPreview>> relay_ = makeGuiRelay(this);
};

}  // namespace quorvale::app
