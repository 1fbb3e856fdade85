/*
 * Renders the frame at the playhead on a worker and paints it. A change of revision or playhead
 * reaches refresh, which starts a render unless one is already out; the worker's picture comes
 * back through the relay to finished, which either publishes it with imageChanged or starts again.
 * shown_ and inFlight_ belong to the GUI side and keep it to one render at a time.
 */
#include "app/sheets/export_preview.hpp"

#include <fmt/format.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/playback/playback_engine.hpp"
#include "app/workspace/workspace.hpp"
#include "core/render/frame_renderer.hpp"

namespace quorvale::app {

PixelSize exportPreviewSize(PixelSize sequence) {
  // The floor of 1 keeps a 0 × 0 sequence from dividing by zero.
  const double longest =
      static_cast<double>(std::max<std::int64_t>({sequence.width, sequence.height, 1}));
  return sequence.scaled(std::min(1.0, 520.0 / longest));
}

std::int64_t exportPreviewFrame(std::int64_t playhead, std::int64_t totalFrames) {
  return std::clamp<std::int64_t>(playhead, 0, std::max<std::int64_t>(totalFrames - 1, 0));
}

// --- The frame ----------------------------------------------------------------------------------

PreviewFrame::PreviewFrame(int width, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("exportPreview"));
  setAccessibleName(QStringLiteral("Preview of the frame at the playhead"));
  setFixedSize(width, static_cast<int>(std::lround(width / 1.6)));
}

void PreviewFrame::show(const QImage& image, double aspect) {
  // Equal cache keys mean the same image data, so no pixels are compared.
  if (image.cacheKey() == image_.cacheKey() && aspect == aspect_) return;
  image_ = image;
  aspect_ = aspect > 0 && std::isfinite(aspect) ? aspect : 1.0;
  update();
}

void PreviewFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF all = QRectF(rect());
  QPainterPath shape;
  shape.addRoundedRect(all, 5, 5);
  painter.setClipPath(shape);
  painter.fillRect(all, Theme::background);
  if (!image_.isNull()) {
    // Fits by width first, then by height if that is too tall: in 250 × 156, an aspect of 0.8 asks
    // for 312.5 in height and ends up 124.8 × 156.
    QSizeF fitted(all.width(), all.width() / aspect_);
    if (fitted.height() > all.height()) fitted = QSizeF(all.height() * aspect_, all.height());
    QRectF target(QPointF(), fitted);
    target.moveCenter(all.center());
    painter.drawImage(target, image_);
  } else {
    const double side = currentSizes().font(22);
    paintSymbol(painter, this, "film", all, side, Theme::textTertiary);
  }
  painter.setClipping(false);
  paintRoundedRect(painter, all, 5, Qt::transparent, Theme::separator);
}

// --- The renderer -------------------------------------------------------------------------------

ExportPreview::ExportPreview(Workspace& workspace, QObject* parent)
    : QObject(parent), workspace_(workspace) {
  connect(&workspace_, &Workspace::revisionChanged, this, &ExportPreview::refresh);
  connect(&workspace_.editor(), &EditorState::playheadFrameChanged, this, &ExportPreview::refresh);
  start();
}

ExportPreview::~ExportPreview() {
  relay_->close();
}

std::string ExportPreview::identity() const {
  return fmt::format("{}-{}", workspace_.revision(), workspace_.editor().playheadFrame());
}

// Changes during a render start nothing here, so a burst of moves costs one extra render, not one
// each.
void ExportPreview::refresh() {
  // The render in flight is checked against the identity when it lands.
  if (inFlight_ || identity() == shown_) return;
  start();
}

void ExportPreview::start() {
  // Recorded before the empty check, so an empty timeline isn't tried again until something
  // changes.
  shown_ = identity();
  if (workspace_.timeline().totalFrames < 1) {
    setImage({});
    return;
  }
  inFlight_ = true;
  ++renders_;
  const PixelSize size = exportPreviewSize(workspace_.sequence().size());
  // The job carries copies of project, playhead and size, and the worker doesn't read the
  // workspace while the GUI thread changes it.
  worker_.post([render = workspace_.playback().renderFunction(), relay = relay_,
                project = workspace_.project(), playhead = workspace_.editor().playheadFrame(),
                size, id = shown_] {
    const RenderPlan plan(project);
    QImage image =
        render ? render(exportPreviewFrame(playhead, plan.frameCount()), plan, size) : QImage();
    relay->post([id, image](ExportPreview& preview) { preview.finished(id, image); });
  });
}

void ExportPreview::finished(const std::string& id, const QImage& image) {
  inFlight_ = false;
  if (id != identity()) {
    start();  // stale on arrival: the project or the playhead moved meanwhile
    return;
  }
  setImage(image);
}

void ExportPreview::setImage(const QImage& image) {
  // Going from no picture to no picture is no change and emits nothing.
  if (image.isNull() && image_.isNull()) return;
  image_ = image;
  emit imageChanged();
}

}  // namespace quorvale::app
