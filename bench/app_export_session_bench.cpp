// What exporting through a window's session costs over the exporter alone: a 1080p30 H.264
// movie of 240 generated photos, one a frame, made by `VideoExporter::exportProject` alone and
// then through an `ExportSession`, each on a thread of its own while the GUI thread runs its
// event loop, one after the other in each iteration so that both see the same load. The budget
// is 1.02 times the exporter alone; a 5 ms timer on the GUI thread measures the longest gap the
// window would show (budget 16 ms), and the session's progress deliveries are counted.

// Before any Qt header: GLib (under libvips) names a member "signals", which Qt defines away.
#include <vips/vips8>
// clang-format off
#include <benchmark/benchmark.h>
// clang-format on

#include <fmt/format.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/exporting/export_session.hpp"
#include "bench/gui_heartbeat.hpp"
#include "bench/photo_projects.hpp"
#include "bench/process_clock.hpp"
#include "bench/qt_bench_application.hpp"
#include "bench/removed_at_exit.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/export/video_exporter.hpp"
#include "core/model/project.hpp"
#include "core/platform/files/test_folder_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;
using app::ExportSession;
using bench::GuiHeartbeat;
using bench::ProcessClock;
using bench::ProcessTimes;

constexpr int photoCount = 240;
constexpr int photoWidth = 1440;
constexpr int photoHeight = 1080;

std::string photoName(int index) {
  return fmt::format("{:03d}.jpg", index);
}

// Photos whose colour ramps move from one to the next, written once per run.
const fs::path& runFolder() {
  static const fs::path folder = [] {
    const fs::path path = fixtures::freshTestFolder("export-session-bench");
    fs::create_directories(path / "photos");
    const vips::VImage xy = vips::VImage::xyz(photoWidth, photoHeight);
    for (int i = 0; i < photoCount; ++i) {
      const vips::VImage red = (xy[0] / 8 + i * 3) % 256;
      const vips::VImage green = (xy[1] / 6 + i * 2) % 256;
      const vips::VImage blue = ((xy[0] + xy[1]) / 16 + i) % 256;
      red.bandjoin(green)
          .bandjoin(blue)
          .cast(VIPS_FORMAT_UCHAR)
          .jpegsave((path / "photos" / photoName(i)).c_str());
    }
    return path;
  }();
  static const bench::RemovedAtExit cleanUp{folder};
  return folder;
}

Project timelapse(const fs::path& photos) {
  return bench::photoTimelapse(
      bench::photoAssets(photos, photoCount, photoName, {photoWidth, photoHeight}), {1920, 1080},
      FrameRate(30, 1), photoCount);
}

ExportSettings h264() {
  ExportSettings settings;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodec::h264;
  settings.quality = ExportQuality::high();
  settings.includeAudio = false;
  return settings;
}

// The exporter as the session makes it (a renderer chain of its own, staging beside the
// destination), without the session around it: on a thread of its own, as the session's runs
// are, while the GUI thread idles in its event loop. The heartbeat there shows the longest gap
// the load on the machine causes by itself.
struct AloneRun {
  ProcessTimes times;
  double longestGapMilliseconds = 0;
  bool finished = false;
};

VideoExporter::Setup setupStagingBeside(const ExportRenderChain& chain) {
  VideoExporter::Setup setup = chain.exporterSetup();
  setup.temporaryDirectory.reset();
  return setup;
}

AloneRun exporterAlone(const Project& project, const fs::path& movie) {
  const ExportRenderChain chain;
  const VideoExporter exporter(setupStagingBeside(chain));
  AloneRun run;
  GuiHeartbeat heartbeat;
  const ProcessClock clock;
  std::atomic<bool> ended{false};
  std::jthread worker([&] {
    run.finished = exporter.exportProject(project, h264(), movie).has_value();
    ended = true;
  });
  while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
  run.times = clock.elapsed();
  run.longestGapMilliseconds = heartbeat.longestMilliseconds();
  return run;
}

void ExportThroughSession(benchmark::State& state) {
  bench::qtApplication();
  const Project project = timelapse(runFolder() / "photos");
  const fs::path movie = runFolder() / "out.mp4";
  ProcessTimes reference;
  ProcessTimes session;
  double longest = 0;
  double referenceGap = 0;
  double deliveries = 0;
  for (auto _ : state) {
    fs::remove(movie);
    const AloneRun aloneRun = exporterAlone(project, movie);
    if (!aloneRun.finished) {
      state.SkipWithError("the exporter alone failed");
      return;
    }
    const ProcessTimes alone = aloneRun.times;
    referenceGap = std::max(referenceGap, aloneRun.longestGapMilliseconds);
    fs::remove(movie);

    ExportSession exports;
    int progress = 0;
    QObject::connect(&exports, &ExportSession::progressChanged, [&progress] { ++progress; });
    GuiHeartbeat heartbeat;
    const ProcessClock clock;
    exports.start(project, h264(), movie);
    // Sleeps between events as a window does; the heartbeat wakes it every 5 ms.
    while (exports.isBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const ProcessTimes through = clock.elapsed();
    if (!std::holds_alternative<ExportSession::Finished>(exports.phase())) {
      state.SkipWithError("the export through the session failed");
      return;
    }
    state.SetIterationTime(through.wallSeconds);
    longest = std::max(longest, heartbeat.longestMilliseconds());
    deliveries += progress;
    reference.wallSeconds += alone.wallSeconds;
    reference.cpuSeconds += alone.cpuSeconds;
    session.wallSeconds += through.wallSeconds;
    session.cpuSeconds += through.cpuSeconds;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = photoCount;
  state.counters["exporter_wall_ms"] = reference.wallSeconds * 1e3 / iterations;
  state.counters["exporter_cpu_ms"] = reference.cpuSeconds * 1e3 / iterations;
  state.counters["session_wall_ms"] = session.wallSeconds * 1e3 / iterations;
  state.counters["session_cpu_ms"] = session.cpuSeconds * 1e3 / iterations;
  state.counters["wall_ratio"] = session.wallSeconds / reference.wallSeconds;
  state.counters["cpu_ratio"] = session.cpuSeconds / reference.cpuSeconds;
  state.counters["ratio_budget"] = 1.02;
  state.counters["deliveries"] = deliveries / iterations;
  state.counters["deliveries_per_s"] = deliveries / session.wallSeconds;
  state.counters["longest_gui_gap_ms"] = longest;
  state.counters["exporter_alone_gui_gap_ms"] = referenceGap;
  state.counters["gap_budget_ms"] = 16;
}
BENCHMARK(ExportThroughSession)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
