// What importing and relinking cost a window: 2,000 photos imported through the workspace (the
// importer, the grants, one undo step and the derived state) against the importer alone on the
// same folder, and a folder search through 20,000 files for 2,000 offline photos. A 5 ms timer
// on the GUI thread measures the longest gap the window would show; the budget is 16 ms, and
// the import at most 1.1 times the importer alone.

// Before any Qt header: GLib (under libvips) names a member "signals", which Qt defines away.
#include <vips/vips8>
// clang-format off
#include <benchmark/benchmark.h>
// clang-format on

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/gui_heartbeat.hpp"
#include "bench/headless_workspace.hpp"
#include "bench/process_clock.hpp"
#include "bench/removed_at_exit.hpp"
#include "core/base/date.hpp"
#include "core/media/media_importer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;
using namespace quorvale::app;
using bench::GuiHeartbeat;
using bench::ProcessClock;
using bench::ProcessTimes;

constexpr int photoCount = 2'000;

// Small camera-style photos, written once per run into a temporary folder.
const fs::path& photoFolder() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("quorvale-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(path / "photos");
    for (int i = 0; i < photoCount; ++i) {
      const vips::VImage photo =
          (vips::VImage::black(320, 240, vips::VImage::option()->set("bands", 3)) + (i % 200))
              .cast(VIPS_FORMAT_UCHAR);
      photo.jpegsave((path / "photos" / ("IMG_" + std::to_string(10'000 + i) + ".jpg")).c_str());
    }
    return path;
  }();
  static const bench::RemovedAtExit cleanUp{folder};
  return folder;
}

struct Window : bench::HeadlessWorkspace {
  explicit Window(Project project = {}) : HeadlessWorkspace(std::move(project)) {}
};

// Sleeps between events as a window does. (The overload with a time limit never waits: it
// polls, and the spinning GUI thread would be measured as work of the import.) The heartbeat
// wakes the loop every 5 ms, so `done` is seen soon after it turns true.
template <class Done>
void runEventLoopUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

ProcessTimes importerAlone(const fs::path& folder) {
  const std::vector<fs::path> urls{folder};
  const ProcessClock clock;
  const auto result =
      MediaImporter::importImages(urls, {}, Date::now(), MediaImporter::defaultReadLimit());
  benchmark::DoNotOptimize(result);
  return clock.elapsed();
}

// Each iteration imports the folder with the importer alone and through a fresh window's
// workspace, so both see the same load on the machine and the same warm file cache; which
// goes first alternates, since on a busy machine the second of two runs tends to be slower.
// The iteration's time is the workspace's.
void ImportThroughWorkspace(benchmark::State& state) {
  const fs::path folder = photoFolder() / "photos";
  importerAlone(folder);  // warms the file cache for both
  double longest = 0;
  double deliveries = 0;
  std::size_t imported = 0;
  ProcessTimes reference;
  ProcessTimes workspace;
  bool aloneFirst = true;
  for (auto _ : state) {
    ProcessTimes alone;
    if (aloneFirst) alone = importerAlone(folder);
    Window window;
    int progress = 0;
    QObject::connect(&window.workspace->editor(), &EditorState::importProgressChanged,
                     [&progress] { ++progress; });
    GuiHeartbeat heartbeat;
    bool done = false;
    const ProcessClock clock;
    window.workspace->importURLs({folder}, std::nullopt,
                                 [&](const ImportSummary&) { done = true; });
    runEventLoopUntil([&] { return done; });
    const ProcessTimes through = clock.elapsed();
    state.SetIterationTime(through.wallSeconds);
    longest = std::max(longest, heartbeat.longestMilliseconds());
    deliveries = progress;
    imported = window.workspace->project().assets.size();
    if (!aloneFirst) alone = importerAlone(folder);
    aloneFirst = !aloneFirst;
    reference.wallSeconds += alone.wallSeconds;
    reference.cpuSeconds += alone.cpuSeconds;
    workspace.wallSeconds += through.wallSeconds;
    workspace.cpuSeconds += through.cpuSeconds;
  }
  state.counters["photos"] = static_cast<double>(imported);
  state.counters["progress_deliveries"] = deliveries;
  state.counters["longest_gui_gap_ms"] = longest;
  state.counters["gap_budget_ms"] = 16;
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["importer_wall_ms"] = reference.wallSeconds * 1e3 / iterations;
  state.counters["importer_cpu_ms"] = reference.cpuSeconds * 1e3 / iterations;
  state.counters["workspace_wall_ms"] = workspace.wallSeconds * 1e3 / iterations;
  state.counters["workspace_cpu_ms"] = workspace.cpuSeconds * 1e3 / iterations;
  state.counters["wall_ratio"] = workspace.wallSeconds / reference.wallSeconds;
  state.counters["cpu_ratio"] = workspace.cpuSeconds / reference.cpuSeconds;
  state.counters["ratio_budget"] = 1.1;
}
BENCHMARK(ImportThroughWorkspace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

void ImportImporterAlone(benchmark::State& state) {
  const std::vector<fs::path> urls{photoFolder() / "photos"};
  for (auto _ : state) {
    const auto result =
        MediaImporter::importImages(urls, {}, Date::now(), MediaImporter::defaultReadLimit());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(ImportImporterAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// 2,000 photos gone from where the project says, found again in a folder of 20,000 files.
void RelinkFolderSearch(benchmark::State& state) {
  const fs::path folder = photoFolder();
  const fs::path other = folder / "other";
  if (!fs::exists(other)) {
    fs::create_directories(other);
    for (int i = 0; i < 18'000; ++i)
      std::ofstream(other / ("note-" + std::to_string(i) + ".txt")) << i;
  }
  Project project;
  std::vector<MediaAsset> assets;
  for (int i = 0; i < photoCount; ++i) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = (folder / "gone" / ("IMG_" + std::to_string(10'000 + i) + ".jpg")).string();
    asset.fileName = "IMG_" + std::to_string(10'000 + i) + ".jpg";
    assets.push_back(asset);
  }
  project.assets.assign(std::move(assets));
  double longest = 0;
  std::size_t relinked = 0;
  for (auto _ : state) {
    Window window(project);
    window.workspace->refreshMissingAssets();
    GuiHeartbeat heartbeat;
    bool done = false;
    window.workspace->relinkBySearchingFolder(folder, [&](const RelinkReport& report) {
      relinked = report.relinked.size();
      done = true;
    });
    runEventLoopUntil([&] { return done; });
    longest = std::max(longest, heartbeat.longestMilliseconds());
  }
  state.counters["relinked"] = static_cast<double>(relinked);
  state.counters["longest_gui_gap_ms"] = longest;
  state.counters["gap_budget_ms"] = 16;
}
BENCHMARK(RelinkFolderSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
