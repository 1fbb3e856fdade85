// The program monitor's share of showing a frame on the GUI thread: from the engine's frame
// callback to the picture painted, for a 1000 × 600 monitor. The budget is a quarter of a 60 Hz
// frame (4 ms): "median_ms" is the median wall time of one frame, against "budget_ms"; "within"
// is 1 when it keeps to the budget. "median_cpu_ms" is the median CPU time the GUI thread spent,
// "median_process_cpu_ms" that of every thread (the painter hands parts of a large scaled
// drawing to a pool of threads and waits for them; on a loaded machine the wall time also
// counts waiting for cores).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <vector>

#include "app/panels/monitor_canvas_view.hpp"
#include "qt_bench_application.hpp"

namespace {

using quorvale::app::MonitorCanvasView;

constexpr double budgetMs = 4.0;

QImage frame(QSize size, int shade) {
  // The format the playback engine delivers its frames in.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor(shade, 80, 140));
  gradient.setColorAt(1, QColor(230, 150, shade));
  painter.fillRect(image.rect(), gradient);
  return image;
}

double cpuMilliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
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
  std::vector<double> wall, cpu, processCpu;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    canvas.showFrame(frames[next]);
    next = 1 - next;
    canvas.render(&target, picture.topLeft(), QRegion(picture), QWidget::DrawWindowBackground);
    benchmark::DoNotOptimize(target.constBits());
    cpu.push_back(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
    processCpu.push_back(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart);
    wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const double wallMedian = median(wall);
  state.counters["median_ms"] = wallMedian;
  state.counters["median_cpu_ms"] = median(cpu);
  state.counters["median_process_cpu_ms"] = median(processCpu);
  state.counters["budget_ms"] = budgetMs;
  state.counters["within"] = wallMedian <= budgetMs ? 1 : 0;
  MonitorCanvasView::backingScaleOverride.reset();
}
BENCHMARK(MonitorFrameToPainted)
    ->Args({1920, 1080, 2})
    ->Args({3840, 2160, 2})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
