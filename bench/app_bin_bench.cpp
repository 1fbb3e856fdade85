// The media bin with 2,000 photos: scrolling the grid (thumbnail sizes 72 and 220) and the
// list top to bottom in 40-point steps, painting every step, with the thumbnails cached and
// with an empty store; and one search keystroke filtering the 2,000 photos again. Each scroll
// reports its worst, 99th-percentile and median frame against the 16 ms budget (on a busy
// machine the worst frame mostly measures the scheduler; the median the drawing).

#include <benchmark/benchmark.h>

#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <list>
#include <memory>
#include <vector>

#include "app/bin/bin_grid.hpp"
#include "app/bin/bin_item_model.hpp"
#include "app/bin/bin_list.hpp"
#include "app/bin/media_bin_panel.hpp"
#include "app/kit/theme.hpp"
#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"
#include "bench/removed_at_exit.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

constexpr std::size_t photoCount = 2000;

// Thumbnails painted in the benchmark: a gradient per photo, at the size asked.
std::optional<QImage> paintedThumbnail(const MediaAsset& asset, std::int64_t side) {
  QImage image(static_cast<int>(side), static_cast<int>(side * 2 / 3),
               QImage::Format_ARGB32_Premultiplied);
  const auto hue = static_cast<int>(std::hash<std::string>{}(asset.path) % 360);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      line[x] =
          QColor::fromHsv(hue, 120 + (x * 100) / image.width(), 120 + (y * 120) / image.height())
              .rgb();
    }
  }
  return image;
}

// The photos' files, made before the workspace that shows them.
// The photos' folder goes when the program ends, also for a bench that is never destroyed.
struct PhotoFiles {
  PhotoFiles() {
    folder.setAutoRemove(false);
    static std::list<bench::RemovedAtExit> removed;
    removed.push_back({folder.path().toStdString()});
  }
  QTemporaryDir folder;
};

// Every photo's path names a small file of its own, so none of them is offline.
Project photosIn(const QTemporaryDir& folder) {
  Project project = bench::generatedProject(
      {.assets = photoCount, .clips = 600, .soundtrack = false, .overlays = false});
  std::vector<MediaAsset> assets = project.assets.toVector();
  for (std::size_t n = 0; n < assets.size(); ++n) {
    assets[n].path = (folder.path() + QString("/%1.jpg").arg(n)).toStdString();
    std::ofstream(assets[n].path) << "x";
  }
  project.assets.assign(std::move(assets));
  return project;
}

// Each benchmark's bench lives as long as the process, as the Qt application does: a panel
// destroyed by the exit handlers outlives Qt's per-thread state and crashes the exit.
struct BinBench : PhotoFiles, bench::HeadlessWorkspace {
  explicit BinBench(ThumbnailStore::Load load)
      : HeadlessWorkspace(photosIn(folder), {.thumbnailBytes = 320LL << 20,
                                             .loadThumbnail = std::move(load),
                                             .imageCacheBytes = 16 << 20}) {
    bench::themedQtApplication();
    panel = std::make_unique<MediaBinPanel>(*workspace);
    panel->resize(330, 900);
    panel->show();
    QCoreApplication::processEvents();
  }

  void warm() {
    for (const MediaAsset& asset : workspace->assets()) {
      thumbnails.image(asset, ThumbnailStore::Size::small);
      thumbnails.image(asset, ThumbnailStore::Size::large);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (thumbnails.pendingCount() > 0 && std::chrono::steady_clock::now() < limit) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(2);
    }
  }

  std::unique_ptr<MediaBinPanel> panel;
};

// One pass from top to bottom; each step is one synchronous repaint of the viewport.
void scrollThrough(benchmark::State& state, BinItemView& view) {
  QScrollBar* bar = view.verticalScrollBar();
  std::vector<double> frames;
  for (auto _ : state) {
    bar->setValue(0);
    view.viewport()->repaint();
    for (int y = 0; y <= bar->maximum(); y += 40) {
      const auto start = std::chrono::steady_clock::now();
      bar->setValue(y);
      view.viewport()->repaint();
      frames.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  std::sort(frames.begin(), frames.end());
  if (frames.empty()) return;
  state.counters["steps"] =
      static_cast<double>(frames.size()) / static_cast<double>(state.iterations());
  state.counters["worst_ms"] = frames.back();
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  state.counters["budget_ms"] = 16;
}

void BinGridScroll(benchmark::State& state) {
  static BinBench& bench = *new BinBench(paintedThumbnail);
  bench.preferences.setBinViewMode(BinViewMode::grid);
  bench.preferences.setBinThumbnailSize(static_cast<double>(state.range(0)));
  QCoreApplication::processEvents();
  bench.warm();
  // One untimed pass scales every thumbnail for this cell size once.
  bench.panel->grid()->verticalScrollBar()->setValue(0);
  scrollThrough(state, *bench.panel->grid());
}
BENCHMARK(BinGridScroll)->Arg(72)->Arg(220)->Unit(benchmark::kMillisecond)->Iterations(3);

void BinListScroll(benchmark::State& state) {
  static BinBench& bench = *new BinBench(paintedThumbnail);
  bench.preferences.setBinViewMode(BinViewMode::list);
  QCoreApplication::processEvents();
  bench.warm();
  scrollThrough(state, *bench.panel->list()->view());
}
BENCHMARK(BinListScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Nothing cached, and loads that never finish during the scroll: every item asks the store.
void BinGridScrollEmptyStore(benchmark::State& state) {
  static BinBench& bench = *new BinBench([](const MediaAsset&, std::int64_t) {
    QThread::msleep(50);
    return std::optional<QImage>();
  });
  bench.preferences.setBinViewMode(BinViewMode::grid);
  bench.preferences.setBinThumbnailSize(96);
  QCoreApplication::processEvents();
  scrollThrough(state, *bench.panel->grid());
}
BENCHMARK(BinGridScrollEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke: the search text changes, the visible list is computed again and the grid
// repaints.
void BinSearchKeystroke(benchmark::State& state) {
  static BinBench& bench = *new BinBench(paintedThumbnail);
  bench.preferences.setBinViewMode(BinViewMode::grid);
  bool longer = false;
  for (auto _ : state) {
    bench.workspace->editor().setBinSearch(longer ? "a e" : "a");
    bench.panel->grid()->viewport()->repaint();
    longer = !longer;
  }
}
BENCHMARK(BinSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
