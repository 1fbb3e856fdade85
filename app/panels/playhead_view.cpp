/*
 * Paints a vertical line and a pointed handle, both centred on the view's width and set by the
 * ruler height for the current text size. The view stores no frame or position, so whoever owns it
 * must move it.
 */
#include "app/panels/playhead_view.hpp"

#include <QPainter>
#include <QPainterPath>

#include "app/kit/theme.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

PlayheadView::PlayheadView(Workspace* workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("PlayheadView"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

void PlayheadView::paintEvent(QPaintEvent*) {
  const Workspace* workspace = workspace_.data();
  // The workspace may be destroyed before this view, and painting then falls back to the medium
  // size.
  const TextSize size = workspace ? workspace->preferences().textSize() : TextSize::medium;
  const double r = TimelineMetrics::forSize(size).rulerHeight;
  const double m = width() / 2.0;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The line is as tall as the view but starts lower: with a ruler of 28 it begins at 16 and runs
  // 16 past the bottom edge, where the widget clips it.
  painter.fillRect(QRectF(m - 0.75, r - 12, 1.5, height()), Theme::accent);
  QPainterPath handle;
  handle.moveTo(m - 5.5, r - 14);
  handle.lineTo(m + 5.5, r - 14);
  handle.lineTo(m + 5.5, r - 7);
  handle.lineTo(m, r - 2);
  handle.lineTo(m - 5.5, r - 7);
  handle.closeSubpath();
  handle.setFillRule(Qt::WindingFill);
  painter.fillPath(handle, Theme::accent);
}

}  // namespace quorvale::app
