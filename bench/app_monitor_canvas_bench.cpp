// The program monitor's share of showing a frame on the GUI thread: from the engine's frame
// callback to the picture painted, for a 1000 × 600 monitor. The budget is a quarter of a 60 Hz
// frame (4 ms), reported beside the median.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <array>

#include "app/panels/monitor_canvas_view.hpp"
#include "qt_bench_application.hpp"

namespace {

using quorvale::app::MonitorCanvasView;

QImage frame(QSize size, int shade) {
  QImage image(size, QImage::Format_RGBA8888_Premultiplied);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor(shade, 80, 140));
  gradient.setColorAt(1, QColor(230, 150, shade));
  painter.fillRect(image.rect(), gradient);
  return image;
}

// Arguments: the frame's width and height, and the display's scale.
void MonitorFrameToPainted(benchmark::State& state) {
  quorvale::bench::qtApplication();
  const double scale = static_cast<double>(state.range(2));
  MonitorCanvasView::backingScaleOverride = scale;
  MonitorCanvasView canvas(nullptr);
  canvas.resize(1000, 600);
  canvas.relayout();
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Two pictures in turn, so every delivery is a new frame as during playback.
  const std::array frames{frame(size, 40), frame(size, 200)};
  QImage target(QSize(1000, 600) * scale, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(scale);
  const QRect picture = canvas.imageFrame().toAlignedRect();
  std::size_t next = 0;
  for (auto _ : state) {
    canvas.showFrame(frames[next]);
    next = 1 - next;
    canvas.render(&target, picture.topLeft(), QRegion(picture), QWidget::DrawWindowBackground);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["budget_ms"] = 4;
  MonitorCanvasView::backingScaleOverride.reset();
}
BENCHMARK(MonitorFrameToPainted)
    ->Args({1920, 1080, 2})
    ->Args({3840, 2160, 2})
    ->Args({3840, 2160, 1})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
