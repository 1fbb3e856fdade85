// Whether memory comes back when a document window closes. In a child process of its own (so
// the figures are that process's alone), the application's own windows, with their workspaces,
// panels, renderer chains and the shared thumbnail store, open projects of 24-megapixel photos,
// play them for 10 seconds each, export them and close:
//
// 1. an empty window opens and closes, so what any first window loads once (styles, fonts,
//    libraries) is there before the figures that matter;
// 2. a timelapse of 240 photos opens, plays, exports and closes;
// 3. the timelapse and a slideshow of 8 photos are open together, both play, the slideshow
//    exports, then the slideshow closes and the timelapse after it;
// 4. the timelapse once more, as in 2.
//
// After each step the child notes its resident memory, the peak since the step before, the
// bytes the allocator hands out, the bytes of all pictures still held and, of those, the
// thumbnail store's. The parent prints
// them, and as counters the resident memory after each close against what it was before that
// window opened. While windows are open, what their caches may hold bounds the growth: the
// window's image cache (an eighth of the memory, at most 1 GiB), an export's 256 MiB and the
// thumbnail store's 320 MiB and 48 MiB.
//
// QUORVALE_WINDOW_BENCH_EXIT_AFTER=<step> ends the child right after that step's figures,
// without tearing anything down, so that under heaptrack everything still allocated there
// shows as leaked, with the places it was allocated from.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/exporting/export_session.hpp"
#include "app/playback/playback_engine.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/thumbnail_store.hpp"
#include "app/workspace/workspace.hpp"
#include "bench/camera_photo_folder.hpp"
#include "bench/child_benchmark.hpp"
#include "bench/photo_projects.hpp"
#include "bench/qt_bench_application.hpp"
#include "bench/resident_memory.hpp"
#include "core/base/pixel_image.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/system/freed_memory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;
using namespace std::chrono_literals;

constexpr const char* photosVariable = "QUORVALE_WINDOW_BENCH_PHOTOS";
constexpr const char* folderVariable = "QUORVALE_WINDOW_BENCH_FOLDER";
constexpr const char* exitVariable = "QUORVALE_WINDOW_BENCH_EXIT_AFTER";
constexpr const char* childBenchmark = "WindowMemoryInChild";
constexpr const char* figuresFile = "figures.txt";

constexpr int timelapsePhotos = bench::cameraPhotoCycle;
constexpr int slideshowPhotos = 8;
constexpr auto playTime = 10s;

// ---------------------------------------------------------------------------------------
// The child side

using bench::runEventsUntil;

void runEventsFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  runEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, time + 1s);
}

app::Workspace* workspaceOf(app::MainWindow* window) {
  auto* root = window ? static_cast<app::DocumentWindowRoot*>(window->centralWidget()) : nullptr;
  return root ? root->workspace() : nullptr;
}

// The figures after each step, in the order taken, written for the parent as they are taken.
class Figures {
 public:
  explicit Figures(fs::path file) : file_(std::move(file)) { bench::resetPeakResident(); }

  void note(const std::string& step) {
    const auto mebibytes = [](std::int64_t bytes) {
      return static_cast<double>(bytes) / (1024.0 * 1024.0);
    };
    std::ofstream(file_, std::ios::app) << fmt::format(
        "{} {:.1f} {:.1f} {:.1f} {:.1f} {:.1f}\n", step, bench::residentMiB(),
        bench::peakResidentMiB(), bench::heapInUseMiB(), mebibytes(PixelImage::heldBytes()),
        mebibytes(app::ThumbnailStore::shared().usedBytes()));
    bench::resetPeakResident();
    if (const char* last = std::getenv(exitVariable); last != nullptr && step == last)
      std::_Exit(0);
  }

 private:
  fs::path file_;
};

struct Session {
  app::DocumentController& controller;
  fs::path folder;

  // Opens the project in a window and waits for its first frame and its thumbnails.
  QPointer<app::MainWindow> open(const fs::path& file) {
    QPointer<app::MainWindow> window = controller.openFile(file);
    runEventsUntil(
        [&] {
          app::Workspace* workspace = workspaceOf(window);
          return workspace != nullptr && workspace->playback().displayedFrame().has_value() &&
                 workspace->playback().isIdle() &&
                 app::ThumbnailStore::shared().pendingCount() == 0;
        },
        30s);
    return window;
  }

  void play(app::MainWindow* window) {
    app::Workspace* workspace = workspaceOf(window);
    if (workspace == nullptr) return;
    workspace->playback().play(1.0);
    runEventsFor(playTime);
    workspace->playback().stop();
    runEventsUntil([&] { return workspace->playback().isIdle(); }, 10s);
  }

  // The movie of the project's own settings, as the export sheet starts it.
  void exportMovie(app::MainWindow* window, const std::string& name) {
    app::Workspace* workspace = workspaceOf(window);
    if (workspace == nullptr) return;
    workspace->exportMovie(workspace->project().exportSettings, folder / (name + ".mp4"));
    runEventsUntil([&] { return !workspace->exportSession().isBusy(); }, 300s);
    workspace->exportSession().reset();
  }

  // Closes the window and waits until it is gone and its background work has ended.
  void close(QPointer<app::MainWindow> window) {
    if (window) window->close();
    runEventsUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return window.isNull();
        },
        30s);
    runEventsFor(3s);
  }
};

Project timelapse(const fs::path& photos) {
  return bench::photoTimelapse(
      bench::photoAssets(photos, timelapsePhotos, bench::cameraPhotoName,
                         {bench::cameraPhotoWidth, bench::cameraPhotoHeight}),
      {1920, 1080}, FrameRate(24, 1), timelapsePhotos);
}

Project slideshow(const fs::path& photos) {
  return bench::photoSlideshow(
      bench::photoAssets(photos, slideshowPhotos, bench::cameraPhotoName,
                         {bench::cameraPhotoWidth, bench::cameraPhotoHeight}),
      {1920, 1080}, FrameRate(30, 1), 60, 15);
}

void WindowMemoryInChild(benchmark::State& state) {
  // As the application does at its start.
  returnFreedMemoryPromptly();
  const fs::path photos = std::getenv(photosVariable);
  const fs::path folder = std::getenv(folderVariable);
  Project first = timelapse(photos);
  Project second = slideshow(photos);
  for (Project* project : {&first, &second}) project->exportSettings.includeAudio = false;
  const fs::path timelapseFile = folder / "Timelapse.quorvale";
  const fs::path slideshowFile = folder / "Slideshow.quorvale";
  if (!ProjectCodec::write(first, timelapseFile) || !ProjectCodec::write(second, slideshowFile))
    return state.SkipWithError("the projects could not be written");

  bench::themedQtApplication();
  auto preferences = std::make_unique<app::Preferences>(fs::path{});
  preferences->setHasCompletedOnboarding(true);
  preferences->setHasSeenTour(true);
  app::Preferences::replaceShared(std::move(preferences));
  Figures figures(folder / figuresFile);
  for (auto _ : state) {
    app::DocumentController controller{app::RecentProjects(fs::path{})};
    Session session{controller, folder};
    figures.note("start");

    session.close(controller.newDocument());
    figures.note("empty_window_closed");

    for (const char* round : {"first", "again"}) {
      auto window = session.open(timelapseFile);
      figures.note(fmt::format("timelapse_opened_{}", round));
      session.play(window);
      figures.note(fmt::format("timelapse_played_{}", round));
      session.exportMovie(window, "timelapse");
      figures.note(fmt::format("timelapse_exported_{}", round));
      session.close(window);
      figures.note(fmt::format("timelapse_closed_{}", round));
      if (std::string(round) == "again") break;

      auto both = session.open(timelapseFile);
      auto other = session.open(slideshowFile);
      session.play(both);
      session.play(other);
      session.exportMovie(other, "slideshow");
      figures.note("two_windows_played_and_exported");
      session.close(other);
      figures.note("slideshow_closed");
      session.close(both);
      figures.note("timelapse_closed_after_slideshow");
    }
  }
  app::Preferences::replaceShared(nullptr);
}

const bool childRegistered = bench::registerChildBenchmark(childBenchmark, WindowMemoryInChild,
                                                           {photosVariable, folderVariable});

// ---------------------------------------------------------------------------------------
// The parent side

struct Step {
  std::string name;
  double resident = 0;
  double peak = 0;
  double heap = 0;
  double pictures = 0;
  double thumbnails = 0;
};

void WindowMemory(benchmark::State& state) {
  const bench::GeneratedPhotoFolder& photos = bench::cameraPhotoFolder(timelapsePhotos);
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const QTemporaryDir scratch;
  const fs::path out = scratch.path().toStdString();
  bench::ProcessRun run;
  for (auto _ : state) {
    run = bench::runChildBenchmark(
        childBenchmark,
        {{photosVariable, photos.path().string()},
         {folderVariable, out.string()},
         // The windows' settings, caches and keys stay out of the user's folders.
         {"XDG_CONFIG_HOME", (out / "config").string()},
         {"XDG_DATA_HOME", (out / "data").string()},
         {"XDG_CACHE_HOME", (out / "cache").string()}},
        out / "launcher.txt", out / "log.txt");
    if (!run.succeeded) return state.SkipWithError("the windows in the child process failed");
    state.SetIterationTime(run.seconds);
  }
  std::vector<Step> steps;
  std::ifstream in(out / figuresFile);
  for (Step step; in >> step.name >> step.resident >> step.peak >> step.heap >> step.pictures >>
                  step.thumbnails;)
    steps.push_back(step);
  if (steps.empty()) return state.SkipWithError("the child process noted no figures");
  std::map<std::string, double> resident;
  // The child resets its peak at every step, so the run's peak is the highest of the steps'.
  double peak = 0;
  std::fprintf(stderr,
               "window memory (MiB)                    resident  peak since last  "
               "allocator in use  pictures held  of them thumbnails\n");
  for (const Step& step : steps) {
    resident[step.name] = step.resident;
    peak = std::max(peak, step.peak);
    std::fprintf(stderr, "  %-36s %8.1f  %15.1f  %16.1f  %13.1f  %18.1f\n", step.name.c_str(),
                 step.resident, step.peak, step.heap, step.pictures, step.thumbnails);
    state.counters[step.name + "_MiB"] = step.resident;
  }
  // Each close against the resident memory before its window opened.
  const auto comeBack = [&](const char* what, const char* before, const char* after) {
    if (!resident.contains(before) || !resident.contains(after)) return;
    const double kept = resident[after] - resident[before];
    std::fprintf(stderr, "  %-52s %+8.1f MiB\n", what, kept);
    state.counters[fmt::format("kept_{}_MiB", after)] = kept;
  };
  std::fprintf(stderr, "kept after closing, against before the window opened:\n");
  comeBack("the first timelapse window", "empty_window_closed", "timelapse_closed_first");
  comeBack("both windows of the second round", "timelapse_closed_first",
           "timelapse_closed_after_slideshow");
  comeBack("the timelapse once more", "timelapse_closed_after_slideshow", "timelapse_closed_again");
  comeBack("all of it, against the empty window's", "empty_window_closed",
           "timelapse_closed_again");
  state.counters["peak_MiB"] = peak;
}

const bool parentRegistered = [] {
  if (childRegistered) return false;
  benchmark::RegisterBenchmark("WindowMemory", WindowMemory)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
