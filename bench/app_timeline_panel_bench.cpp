// What the timeline panel costs the GUI thread on 2,000 one-frame clips: drawing the whole view
// at scale 2 with thumbnails at fit, at 1.2 and at 30 points a frame, and a click and one live
// trim step, each until the window has repainted. Budget: medians under 100 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <memory>
#include <optional>

#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_panel.hpp"
#include "app/panels/timeline_renderer.hpp"
#include "app/panels/timeline_view.hpp"
#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

// Every thumbnail is at hand, as after the store has loaded them.
QImage thumbnail() {
  QImage image(160, 107, QImage::Format_RGBA8888_Premultiplied);
  image.fill(QColor(90, 120, 160));
  return image;
}

struct Window : bench::HeadlessWorkspace {
  Window()
      : HeadlessWorkspace(
            bench::asTimelapse(bench::generatedProject()),
            {.thumbnailBytes = 64 << 20, .loadThumbnail = [](const MediaAsset&, std::int64_t) {
               return std::optional<QImage>{thumbnail()};
             }}) {
    stack.setUndoLimit(50);
    panel = std::make_unique<TimelinePanel>(workspace.get());
    panel->resize(1400, 300);
    panel->show();
    workspace->zoomToFit();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void zoom(std::optional<double> pixelsPerFrame) {
    if (!pixelsPerFrame) {
      workspace->zoomToFit();
    } else {
      TimelineLayout layout = workspace->editor().layout();
      layout.pixelsPerFrame = *pixelsPerFrame;
      layout.scrollX = 0.0;
      workspace->editor().setLayout(layout);
    }
    settle();
  }

  std::unique_ptr<TimelinePanel> panel;
};

void TimelineDraw(benchmark::State& state, std::optional<double> pixelsPerFrame) {
  Window window;
  window.zoom(pixelsPerFrame);
  TimelineCanvasView* canvas = window.panel->timelineView()->canvas();
  const QSizeF size = canvas->size();
  QImage target((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(2);
  // The thumbnails are requested by the first draw and arrive queued.
  for (int i = 0; i < 2; ++i) {
    QPainter painter(&target);
    TimelineRenderer(*window.workspace, size).draw(painter);
    Window::settle();
  }
  for (auto _ : state) {
    QPainter painter(&target);
    TimelineRenderer(*window.workspace, size).draw(painter);
  }
}
BENCHMARK_CAPTURE(TimelineDraw, fit, std::nullopt)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(TimelineDraw, at1_2, 1.2)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(TimelineDraw, at30, 30.0)->Unit(benchmark::kMillisecond)->Iterations(50);

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// A click on a clip, until the canvas has painted the new selection.
void TimelineClick(benchmark::State& state) {
  Window window;
  window.zoom(30.0);
  TimelineCanvasView* canvas = window.panel->timelineView()->canvas();
  const double y = 70;  // inside the clip lane at every text size
  double x = 40;
  for (auto _ : state) {
    x = x > 600 ? 40 : x + 30;
    sendMouse(canvas, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, {x, y}, Qt::NoButton);
    canvas->repaint();
    Window::settle();
  }
  // Shows that the clicks reached the timeline: one clip selected at the end.
  state.counters["selected"] = static_cast<double>(window.workspace->editor().selection().size());
}
BENCHMARK(TimelineClick)->Unit(benchmark::kMillisecond)->Iterations(50);

// One step of a live trim of a clip's right edge, until the canvas has painted it.
void TimelineTrimStep(benchmark::State& state) {
  Window window;
  window.zoom(30.0);
  TimelineCanvasView* canvas = window.panel->timelineView()->canvas();
  const TimelineLayout& layout = window.workspace->editor().layout();
  const double edge = layout.leadingInset.value() + 10 * layout.pixelsPerFrame.value() - 1;
  const double y = 70;  // inside the clip lane at every text size
  sendMouse(canvas, QEvent::MouseButtonPress, {edge, y}, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    step = step % 20 + 1;
    sendMouse(canvas, QEvent::MouseMove, {edge + step * 30.0, y}, Qt::LeftButton);
    canvas->repaint();
    Window::settle();
  }
  sendMouse(canvas, QEvent::MouseButtonRelease, {edge, y}, Qt::NoButton);
  // Shows that the steps trimmed a clip: the whole drag leaves one step.
  state.counters["steps"] = window.stack.count();
}
BENCHMARK(TimelineTrimStep)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
