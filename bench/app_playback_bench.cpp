// Playback in the monitor: the engine with the window's real renderer chain (renderer, loader
// and a cache of the default budget) plays 10 seconds at normal speed from rest into a monitor
// that counts the pictures it gets, at half and at full quality, and at Auto quality in
// monitors of 3840 × 2160 and 5120 × 2880 pixels (a maximised window on a 4K and a 5K screen),
// on a 1080p sequence and on a UHD one, for
//
// - Timelapse: 2,000 one-frame clips of 1080p-sized camera photos at 24 fps, so the 240 frames
//   played are 240 different photos, each decoded once.
// - Slideshow: 20 of those photos, 3 seconds each at 30 fps, zooming and panning, joined by
//   half-second cross dissolves: every frame is a render of its own.
//
// The benchmark spins the Qt event loop itself for the 10 seconds of real time, as the
// application's loop would run, so the engine's own timer, renders and prefetches drive
// playback. The figures are the engine's own: delivered = presented ÷ due frames, dropped
// frames and the mean render time (request to result). The benchmark's time is that mean
// render time, so that it is printed against the reference; each case also prints its
// delivery against its target and the mean width of the pictures the monitor got while
// playing (Auto renders below the monitor's size when it must).
//
// The photos are written once per run into a temporary folder, removed at the end; each
// differs from the others like real photos do (the pattern moves and the grain is new), so
// each decodes at the cost of a real one.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/editor_state.hpp"
#include "app/playback/playback_engine.hpp"
#include "app/playback/playback_stats.hpp"
#include "app/settings/monitor_quality.hpp"
#include "app/settings/preferences.hpp"
#include "bench/generated_photos.hpp"
#include "bench/photo_projects.hpp"
#include "bench/qt_bench_application.hpp"
#include "core/model/project.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;
using namespace std::chrono_literals;

constexpr int photoWidth = 1920;
constexpr int photoHeight = 1280;
constexpr int photoCount = 240;
constexpr int timelapseClips = 2000;
constexpr int slideshowPhotos = 20;
constexpr int slideFrames = 90;     // 3 s at 30 fps
constexpr int dissolveFrames = 15;  // 0.5 s
constexpr auto playTime = 10s;

std::string photoName(int index) {
  return fmt::format("{:03d}.jpg", index);
}

// ---------------------------------------------------------------------------------------
// The photos

constexpr auto generatedPhotos =
    bench::MovingPatternPhotos::of(photoWidth, photoHeight, photoCount, photoName)
        .movingBy(6, 3)
        .withRamps(8, 13, 1000);

// The run's photos, written on first use and removed when the benchmark program ends.
const bench::GeneratedPhotoFolder& photoFolder() {
  static const bench::GeneratedPhotoFolder folder(generatedPhotos);
  return folder;
}

// ---------------------------------------------------------------------------------------
// The projects, as an import of the photos would make them

enum class Job { timelapse, slideshow };

std::string_view jobName(Job job) {
  return job == Job::timelapse ? "timelapse" : "slideshow";
}

std::vector<MediaAsset> photoAssets(const fs::path& photos, int count) {
  return bench::photoAssets(photos, count, photoName, {photoWidth, photoHeight});
}

// The timelapse's clips go round the photos; the first 240 frames, all that 10 seconds play,
// are different photos.
Project timelapse(const fs::path& photos, PixelSize canvas) {
  return bench::photoTimelapse(photoAssets(photos, photoCount), canvas, FrameRate(24, 1),
                               timelapseClips);
}

Project slideshow(const fs::path& photos, PixelSize canvas) {
  return bench::photoSlideshow(photoAssets(photos, slideshowPhotos), canvas, FrameRate(30, 1),
                               slideFrames, dissolveFrames);
}

constexpr PixelSize hd{1920, 1080};
constexpr PixelSize uhd{3840, 2160};

// ---------------------------------------------------------------------------------------
// The benchmark

using bench::runEventsUntil;

struct Played {
  app::PlaybackStats stats;
  std::int64_t monitorPictures = 0;
};

// What one case plays: its job and quality, and for Auto the monitor's size in pixels.
struct Setting {
  Job job;
  app::MonitorQuality quality;
  PixelSize canvas = hd;
  std::optional<PixelSize> monitor;
};

void Playback(benchmark::State& state, const Setting& setting, double target) {
  const Job job = setting.job;
  const app::MonitorQuality quality = setting.quality;
  bench::qtApplication();
  const bench::GeneratedPhotoFolder& photos = photoFolder();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const Project project = job == Job::timelapse ? timelapse(photos.path(), setting.canvas)
                                                : slideshow(photos.path(), setting.canvas);
  double widths = 0;

  Played played;
  for (auto _ : state) {
    app::Preferences preferences{fs::path{}, 0ms};
    preferences.setMonitorQuality(quality);
    preferences.setLoopPlayback(false);
    app::EditorState editor;
    auto renderer = std::make_shared<FrameRenderer>(
        std::make_shared<ImageLoader>(std::make_shared<ImageCache>(ImageCache::defaultBudget())));
    app::PlaybackEngine engine(editor, preferences, renderer);
    QObject monitor;
    std::int64_t pictures = 0;
    bool playing = false;
    widths = 0;
    engine.setOnFrame(
        [&](const QImage& image) {
          if (!playing || image.isNull()) return;
          ++pictures;
          widths += image.width();
        },
        &monitor);
    if (setting.monitor) engine.setMonitorPixelSize(*setting.monitor);
    // At rest: the first frame is on screen and nothing is being rendered.
    engine.load(project);
    if (!runEventsUntil([&] { return engine.isIdle() && engine.displayedFrame().has_value(); },
                        10s))
      return state.SkipWithError("the first frame did not arrive");

    playing = true;
    engine.play(1.0);
    const auto start = std::chrono::steady_clock::now();
    runEventsUntil([&] { return std::chrono::steady_clock::now() - start >= playTime; },
                   playTime + 1s);
    engine.stop();
    playing = false;
    played = {engine.stats(), pictures};
    // Lets the last render end here rather than on a worker of a destroyed engine.
    runEventsUntil([&] { return engine.isIdle(); }, 5s);
    const double meanRender =
        played.stats.renders > 0
            ? played.stats.renderSeconds / static_cast<double>(played.stats.renders)
            : 0.0;
    state.SetIterationTime(meanRender);
  }

  const app::PlaybackStats& stats = played.stats;
  const double delivered = stats.dueFrames > 0 ? static_cast<double>(stats.presentedFrames) /
                                                     static_cast<double>(stats.dueFrames)
                                               : 0.0;
  const double meanRenderMs =
      stats.renders > 0 ? 1e3 * stats.renderSeconds / static_cast<double>(stats.renders) : 0.0;
  state.counters["delivered"] = delivered;
  state.counters["target"] = target;
  state.counters["met"] = delivered >= target ? 1 : 0;
  state.counters["due"] = static_cast<double>(stats.dueFrames);
  state.counters["presented"] = static_cast<double>(stats.presentedFrames);
  state.counters["dropped"] = static_cast<double>(stats.droppedFrames());
  state.counters["renders"] = static_cast<double>(stats.renders);
  state.counters["render_ms"] = meanRenderMs;
  state.counters["monitor_pictures"] = static_cast<double>(played.monitorPictures);
  const double meanWidth =
      played.monitorPictures > 0 ? widths / static_cast<double>(played.monitorPictures) : 0.0;
  state.counters["picture_width"] = meanWidth;
  const std::string where =
      setting.monitor ? fmt::format(" in a {} monitor", setting.monitor->description()) : "";
  std::fprintf(stderr,
               "%s %s playback at %s quality%s: delivered %.3f (%lld of %lld), render %.1f ms, "
               "pictures %.0f px wide  target >= %.2f  %s\n",
               setting.canvas.description().c_str(), std::string(jobName(job)).c_str(),
               std::string(app::title(quality)).c_str(), where.c_str(), delivered,
               static_cast<long long>(stats.presentedFrames),
               static_cast<long long>(stats.dueFrames), meanRenderMs, meanWidth, target,
               delivered >= target ? "met" : "MISSED");
}

struct Case {
  const char* name;
  Setting setting;
  double target;
};

constexpr PixelSize monitor4K{3840, 2160};
constexpr PixelSize monitor5K{5120, 2880};
constexpr auto autoQuality = app::MonitorQuality::auto_;

const bool registered = [] {
  for (const Case& c : {
           Case{"PlaybackTimelapse/half",
                {Job::timelapse, app::MonitorQuality::half, hd, std::nullopt},
                0.98},
           Case{"PlaybackTimelapse/full",
                {Job::timelapse, app::MonitorQuality::full, hd, std::nullopt},
                0.95},
           Case{"PlaybackSlideshow/half",
                {Job::slideshow, app::MonitorQuality::half, hd, std::nullopt},
                0.99},
           Case{"PlaybackSlideshow/full",
                {Job::slideshow, app::MonitorQuality::full, hd, std::nullopt},
                0.99},
           Case{"PlaybackTimelapse/auto-4K", {Job::timelapse, autoQuality, hd, monitor4K}, 0.95},
           Case{"PlaybackTimelapse/auto-5K", {Job::timelapse, autoQuality, hd, monitor5K}, 0.95},
           Case{"PlaybackSlideshow/auto-4K", {Job::slideshow, autoQuality, hd, monitor4K}, 0.95},
           Case{"PlaybackSlideshow/auto-5K", {Job::slideshow, autoQuality, hd, monitor5K}, 0.95},
           Case{"PlaybackTimelapse/uhd-auto-4K",
                {Job::timelapse, autoQuality, uhd, monitor4K},
                0.95},
           Case{"PlaybackTimelapse/uhd-auto-5K",
                {Job::timelapse, autoQuality, uhd, monitor5K},
                0.95},
           Case{"PlaybackSlideshow/uhd-auto-4K",
                {Job::slideshow, autoQuality, uhd, monitor4K},
                0.95},
           Case{"PlaybackSlideshow/uhd-auto-5K",
                {Job::slideshow, autoQuality, uhd, monitor5K},
                0.95},
       }) {
    benchmark::RegisterBenchmark(
        c.name, [c](benchmark::State& state) { Playback(state, c.setting, c.target); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
