#include "app/panels/monitor_canvas_view.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

#include "app/keys/focus_keys.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/panels/monitor_geometry.hpp"
#include "app/panels/safe_area_guides_view.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

// Assistive technology presents the canvas as one picture, named by its accessible name.
QAccessibleInterface* canvasAccessible(const QString&, QObject* object) {
  auto* canvas = qobject_cast<MonitorCanvasView*>(object);
  return canvas ? new QAccessibleWidget(canvas, QAccessible::Graphic) : nullptr;
}

}  // namespace

MonitorCanvasView::MonitorCanvasView(Workspace* workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), guides_(new SafeAreaGuidesView(this)) {
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(canvasAccessible);
    return true;
  }();
  (void)accessibleInstalled;
  setObjectName(QStringLiteral("MonitorCanvasView"));
  setAccessibleName(QStringLiteral("Program monitor"));
  // The guides only mark up the picture: nothing of them is presented on their own.
  setKitAccessibleRole(guides_, KitRole::hidden);
  // Every pixel is painted: the background, then the picture over it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setFocusKind(this, FocusKind::canvas);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  guides_->hide();
  guides_->setTextScale(TextScale::shared().scale());
  connect(&TextScale::shared(), &TextScale::changed, this,
          [this] { guides_->setTextScale(TextScale::shared().scale()); });
  if (workspace_) connectWorkspace();
}

MonitorCanvasView::~MonitorCanvasView() {
  detachFromPlayback();
}

void MonitorCanvasView::connectWorkspace() {
  Workspace* current = workspace_.data();
  if (!current) return;
  Workspace& workspace = *current;
  zoom_ = workspace.editor().monitorZoom();
  canvasSize_ = workspace.sequence().size();
  showsGuides_ = workspace.preferences().showSafeAreaGuides();
  // The signals come from the workspace's own objects, which it outlives.
  Workspace* ws = &workspace;
  connect(&workspace.editor(), &EditorState::monitorZoomChanged, this,
          [this, ws] { setZoom(ws->editor().monitorZoom()); });
  connect(ws, &Workspace::sequenceChanged, this,
          [this, ws] { setCanvasSize(ws->sequence().size()); });
  connect(&workspace.preferences(), &Preferences::showSafeAreaGuidesChanged, this,
          [this, ws] { setShowsGuides(ws->preferences().showSafeAreaGuides()); });
  // The keys move the playhead over the focused picture: the picture says where it now is,
  // where the reader's focus is. Playback's moves are not told one by one.
  connect(&workspace.editor(), &EditorState::playheadFrameChanged, this, [this, ws] {
    if (!hasFocus() || ws->playback().rate() != 0) return;
    setAccessibleDescription(QStringLiteral("Playhead at ") +
                             QString::fromStdString(Timecode::label(
                                 ws->editor().playheadFrame(), ws->sequence().frameRate,
                                 ws->preferences().showFrameNumbers())));
  });

  // The newest canvas receives the frames; the engine calls at once with the picture on show.
  QPointer<MonitorCanvasView> self(this);
  workspace.playback().setOnFrame(
      [self](const QImage& image) {
        if (self) self->showFrame(image);
      },
      this);
}

void MonitorCanvasView::detachFromPlayback() {
  if (Workspace* ws = workspace_.data()) ws->playback().removeOnFrame(this);
}

void MonitorCanvasView::setZoom(MonitorZoom zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  relayout();
}

void MonitorCanvasView::setCanvasSize(PixelSize size) {
  if (size == canvasSize_) return;
  canvasSize_ = size;
  relayout();
}

void MonitorCanvasView::setShowsGuides(bool shows) {
  if (shows == showsGuides_) return;
  showsGuides_ = shows;
  relayout();
}

double MonitorCanvasView::backingScale() const {
  if (backingScaleOverride) return *backingScaleOverride;
  const QWidget* top = window();
  if (top && top->windowHandle()) return devicePixelRatioF();
  return 2;  // not on any screen yet
}

QRectF MonitorCanvasView::imageFrame() const {
  return MonitorGeometry::imageFrame(QSizeF(size()), canvasSize_, zoom_, backingScale());
}

void MonitorCanvasView::relayout() {
  const double scale = backingScale();
  lastScale_ = scale;
  const QRectF frame = imageFrame();
  if (frame != frame_) {
    frame_ = frame;
    update();
  }
  // The guides lie over the whole view, so a label has the margin around the picture.
  guides_->setGeometry(rect());
  guides_->setPicture(frame);
  guides_->setCanvasSize(canvasSize_);
  guides_->setVisible(showsGuides_);

  Workspace* ws = workspace_.data();
  if (!ws) return;
  const auto pixels = MonitorGeometry::pixelSize(frame, scale);
  if (!pixels) return;  // too small a view: the last report stays
  PlaybackEngine& engine = ws->playback();
  if (engine.monitorPixelSize() == pixels) return;
  engine.setMonitorPixelSize(pixels);
}

void MonitorCanvasView::showFrame(const QImage& image) {
  if (image.isNull() && image_.isNull()) return;
  image_ = image;
  scaled_ = QImage();
  scaledKey_ = 0;
  // Only the picture changes; the background around it stays.
  update(frame_.toAlignedRect());
}

const QImage& MonitorCanvasView::drawable(const QRectF& target) {
  // The same scale the picture's pixel size is reported at, so an override (the snapshot
  // mode's 2 on a display of 1) keeps the picture sharp rather than halving it.
  const double ratio = backingScale();
  const double deviceWidth = target.width() * ratio;
  const double deviceHeight = target.height() * ratio;
  if (image_.width() <= 2 * deviceWidth && image_.height() <= 2 * deviceHeight) return image_;
  const QSize size(std::max(1, static_cast<int>(std::round(deviceWidth))),
                   std::max(1, static_cast<int>(std::round(deviceHeight))));
  if (scaled_.isNull() || scaledKey_ != image_.cacheKey() || scaled_.size() != size) {
    scaled_ = image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaledKey_ = image_.cacheKey();
  }
  return scaled_;
}

void MonitorCanvasView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  if (!frame_.toAlignedRect().contains(dirty)) painter.fillRect(dirty, Theme::background);
  if (frame_.isEmpty()) return;
  if (image_.isNull()) {
    painter.fillRect(frame_, Qt::black);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(frame_, drawable(frame_));
}

void MonitorCanvasView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void MonitorCanvasView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchScreen();
  relayout();
}

bool MonitorCanvasView::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) watchingScreen_ = false;
  return QWidget::event(event);
}

void MonitorCanvasView::watchScreen() {
  // Qt 6.4 sends no event when the ratio changes; a move to another screen is how it changes.
  if (watchingScreen_) return;
  QWindow* handle = window() ? window()->windowHandle() : nullptr;
  if (!handle) return;
  watchingScreen_ = true;
  connect(handle, &QWindow::screenChanged, this, [this] {
    if (backingScale() != lastScale_) relayout();
  });
}

void MonitorCanvasView::mousePressEvent(QMouseEvent* event) {
  Workspace* ws = workspace_.data();
  if (ws && ws->editor().activePanel() != WorkspacePanel::monitor)
    ws->editor().setActivePanel(WorkspacePanel::monitor);
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

}  // namespace quorvale::app
