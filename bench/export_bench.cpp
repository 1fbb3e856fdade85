// Movie exports of camera-sized photos, each measured in the same run against the FFmpeg
// command line doing the same job and against the H.264 encoder alone:
//
// - Timelapse: 240 photos of 24 megapixels, one per frame, 1080p at 30 fps.
// - Slideshow: 20 of those photos, 3 seconds each, zooming and panning, joined by half-second
//   cross dissolves.
//
// Every export and every FFmpeg run is a child process of its own, so its peak resident
// memory is the kernel's figure for that process alone (`ru_maxrss`); our exports run in this
// same binary started again with a job in its environment. The encoder alone is our own
// encoder and muxer, with exactly the settings and threads our export gives them, fed YUV
// frames rendered and converted beforehand: what is left is what no export can avoid. (FFmpeg
// fed by one of its own test sources would add making and converting that source's frames,
// and frames unlike ours, whose content decides how fast the encoder goes.)
//
// The photos are written once per run into a temporary folder, removed at the end. Each
// differs from the others like real photos do (the pattern moves and the grain is new), so
// decoding them costs what it costs for real ones. Results are counters in seconds, frames per
// second and MiB; each export's benchmark also prints its ratios against the targets.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <vips/vips8>

extern "C" {
#include <libavutil/log.h>
}

#include "bench/camera_photo.hpp"
#include "bench/measured_process.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/export/export_test_support.hpp"
#include "core/export/movie_timing.hpp"
#include "core/export/movie_tracks.hpp"
#include "core/export/video_exporter.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/motion.hpp"
#include "core/model/project.hpp"
#include "core/platform/bounded_parallel_for.hpp"
#include "core/platform/image_test_files.hpp"
#include "core/platform/movie_muxer.hpp"
#include "core/platform/vips_runtime.hpp"
#include "core/platform/yuv_converter.hpp"
#include "core/render/frame_renderer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr int timelapsePhotos = 240;
constexpr int slideshowPhotos = 20;
constexpr int slideFrames = 90;     // 3 s at 30 fps
constexpr int dissolveFrames = 15;  // 0.5 s
constexpr int outputWidth = 1920;
constexpr int outputHeight = 1080;

// The FFmpeg slideshow holds every photo of its graph, upscaled, at once: with all 20 photos
// it needs about 3.5 GB and two and a half times our export's time. QUORVALE_BENCH_FFMPEG_SLIDES
// runs it on fewer of the photos for a quicker look; its memory only grows with more photos,
// so a comparison with fewer stays on its safe side.
int ffmpegSlideCount() {
  if (const char* text = std::getenv("QUORVALE_BENCH_FFMPEG_SLIDES")) {
    const int count = std::atoi(text);
    if (count >= 2) return std::min(count, slideshowPhotos);
  }
  return slideshowPhotos;
}

// A launcher measures its child and ends before this process does anything else.
const bool launcherChecked = (bench::runLauncherIfAsked(), true);

// Where a child export finds its job.
constexpr const char* jobVariable = "QUORVALE_EXPORT_BENCH_JOB";
constexpr const char* photosVariable = "QUORVALE_EXPORT_BENCH_PHOTOS";
constexpr const char* movieVariable = "QUORVALE_EXPORT_BENCH_MOVIE";
constexpr const char* resultVariable = "QUORVALE_EXPORT_BENCH_RESULT";
constexpr const char* childBenchmark = "ExportJobInChild";

std::string photoName(int index) {
  return fmt::format("{:03d}.jpg", index);
}

// ---------------------------------------------------------------------------------------
// The photos

// How far the pattern moves from one photo to the next.
constexpr int stepX = 10;
constexpr int stepY = 4;

// Colour ramps and rings over the area that every photo's crop of it covers, made once.
vips::VImage patternCanvas() {
  using vips::VImage;
  const int width = photoWidth + stepX * timelapsePhotos;
  const int height = photoHeight + stepY * timelapsePhotos;
  const VImage xy = VImage::xyz(width, height);
  const VImage x = xy[0];
  const VImage y = xy[1];
  const VImage dx = x - width / 2.0;
  const VImage dy = y - height / 2.0;
  const VImage red = (x / 24 + y / 40) % 256;
  const VImage green = (x / 40 + y / 24) % 256;
  const VImage blue = ((dx * dx + dy * dy) / 3000) % 256;
  return red.bandjoin(green).bandjoin(blue).cast(VIPS_FORMAT_UCHAR).copy_memory();
}

// Photo `index`: the pattern moved on by `index` steps, with grain of its own.
bool writePhoto(const vips::VImage& pattern, const fs::path& path, int index) {
  try {
    using vips::VImage;
    // Grain from a tile of a sixth of the photo, repeated: as costly to decode as grain over
    // the whole photo, and much cheaper to make.
    const VImage grain =
        VImage::gaussnoise(photoWidth / 3, photoHeight / 2,
                           VImage::option()->set("sigma", 6.0)->set("seed", index + 1))
            .replicate(3, 2);
    bench::saveAsCameraPhoto(
        pattern.crop(stepX * index, stepY * index, photoWidth, photoHeight) + grain - 128, path);
    return true;
  } catch (const std::exception&) {
    vips_error_clear();
    return false;
  }
}

// The run's photos, written on first use and removed when the benchmark program ends. A
// folder named by QUORVALE_BENCH_PHOTO_FOLDER is used instead and kept, so that repeated
// runs (and a profiler run of one export child) skip writing the photos again.
class PhotoFolder {
 public:
  static const PhotoFolder& shared() {
    static const PhotoFolder folder;
    return folder;
  }

  bool ready() const { return ready_; }
  const fs::path& path() const { return kept_.empty() ? scratch_.path() : kept_; }

 private:
  PhotoFolder() {
    if (const char* named = std::getenv("QUORVALE_BENCH_PHOTO_FOLDER"); named && *named) {
      std::error_code error;
      fs::create_directories(named, error);
      kept_ = fs::weakly_canonical(named, error);
      if (error) return;
    }
    if (path().empty() || !vipsIsReady()) return;
    if (allPresent()) {
      ready_ = true;
      return;
    }
    std::fprintf(stderr, "Writing %d photos of %dx%d into %s…\n", timelapsePhotos, photoWidth,
                 photoHeight, path().c_str());
    const auto start = std::chrono::steady_clock::now();
    vips::VImage pattern;
    try {
      pattern = patternCanvas();
    } catch (const std::exception&) {
      vips_error_clear();
      return;
    }
    // One photo per thread, each written by one libvips worker.
    const int concurrency = vips_concurrency_get();
    vips_concurrency_set(1);
    std::atomic<bool> allWritten{true};
    boundedParallelFor(timelapsePhotos, std::thread::hardware_concurrency(), [&](std::size_t i) {
      const int index = static_cast<int>(i);
      if (!writePhoto(pattern, path() / photoName(index), index)) allWritten = false;
    });
    vips_concurrency_set(concurrency);
    std::fprintf(stderr, "… written in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ready_ = allWritten;
  }

  // Whether a kept folder already holds every photo (a written photo is never empty).
  bool allPresent() const {
    if (kept_.empty()) return false;
    for (int i = 0; i < timelapsePhotos; ++i) {
      std::error_code error;
      if (fs::file_size(kept_ / photoName(i), error) == 0 || error) return false;
    }
    return true;
  }

  fixtures::ScratchFolder scratch_;
  fs::path kept_;
  bool ready_ = false;
};

// ---------------------------------------------------------------------------------------
// The projects, as an import of the photos would make them

enum class Job { timelapse, slideshow };

std::string_view jobName(Job job) {
  return job == Job::timelapse ? "timelapse" : "slideshow";
}

Project projectOf(Job job, const fs::path& photos) {
  Project project;
  project.sequence.setSize({outputWidth, outputHeight});
  project.sequence.frameRate = FrameRate(30, 1);
  const int count = job == Job::timelapse ? timelapsePhotos : slideshowPhotos;
  std::vector<MediaAsset> assets;
  std::vector<Clip> clips;
  for (int i = 0; i < count; ++i) {
    const fs::path file = photos / photoName(i);
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    MediaAsset asset(Uuid::random(), file.string(), std::nullopt, std::nullopt, photoWidth,
                     photoHeight, error ? 0 : static_cast<std::int64_t>(bytes), std::nullopt,
                     std::nullopt, Date::now(), std::string("public.jpeg"));
    Clip clip;
    clip.assetID = asset.id;
    if (job == Job::timelapse) {
      clip.durationFrames = 1;
    } else {
      clip.durationFrames = slideFrames;
      clip.motion = Motion{.preset = alternateCycle()[static_cast<std::size_t>(i) % 4],
                           .amount = 0.5,
                           .easing = Easing::easeInOut};
      if (i + 1 < count)
        clip.transitionOut =
            Transition{TransitionKind::crossDissolve, dissolveFrames, Direction::left};
    }
    assets.push_back(std::move(asset));
    clips.push_back(std::move(clip));
  }
  if (job == Job::slideshow) project.sequence.defaultFit = FitMode::fill;
  project.assets.assign(std::move(assets));
  project.clips.assign(std::move(clips));
  return project;
}

ExportSettings movieSettings() {
  ExportSettings settings;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodec::h264;
  settings.quality = ExportQuality::high();
  settings.includeAudio = false;
  return settings;
}

// The bit rate our export gives the encoder, for FFmpeg to use too.
std::int64_t exportBitRate() {
  return MovieTiming::averageBitRate(VideoCodec::h264, movieSettings().quality, outputWidth,
                                     outputHeight, FrameRate(30, 1))
      .value_or(0);
}

// ---------------------------------------------------------------------------------------
// The child side: one export, its own time written to the result file

void ExportJobInChild(benchmark::State& state) {
  const std::string job = std::getenv(jobVariable);
  const fs::path photos = std::getenv(photosVariable);
  const fs::path movie = std::getenv(movieVariable);
  const char* resultFile = std::getenv(resultVariable);
  const Project project = projectOf(job == "timelapse" ? Job::timelapse : Job::slideshow, photos);

  const ExportRenderChain chain;
  VideoExporter::Setup setup = chain.exporterSetup();
  setup.temporaryDirectory = movie.parent_path();
  const VideoExporter exporter(std::move(setup));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const ExportOutcome outcome = exporter.exportProject(project, movieSettings(), movie);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!outcome) {
      state.SkipWithError("the export failed");
      std::exit(3);
    }
    if (resultFile != nullptr)
      std::ofstream(resultFile) << fmt::format("{} {}\n", elapsed.count(), outcome->frameCount);
  }
}

// Only a benchmark process started with a job has it, so normal runs never list it.
const bool childRegistered = [] {
  if (std::getenv(jobVariable) == nullptr || std::getenv(photosVariable) == nullptr ||
      std::getenv(movieVariable) == nullptr)
    return false;
  benchmark::RegisterBenchmark(childBenchmark, ExportJobInChild)->Iterations(1);
  return true;
}();

// ---------------------------------------------------------------------------------------
// The parent side

// What each contender measured, for the ratios.
struct Measured {
  double seconds = 0.0;
  double peakMiB = 0.0;
};
std::map<std::string, Measured>& results() {
  static std::map<std::string, Measured> table;
  return table;
}

bool haveFFmpeg() {
  static const bool present = [] {
    const fixtures::ScratchFolder scratch;
    return bench::programRuns("ffmpeg", scratch / "figures.txt");
  }();
  return present;
}

// A movie's frames as ffprobe counts them; -1 when it can't be read.
std::int64_t framesIn(const fs::path& movie) {
  const std::string command = fmt::format(
      "ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets "
      "-of csv=p=0 '{}' 2>/dev/null",
      movie.string());
  const std::string out = fixtures::commandOutput(command);
  return out.empty() ? -1 : std::atoll(out.c_str());
}

void report(benchmark::State& state, const std::string& key, const bench::ProcessRun& run,
            std::int64_t frames) {
  state.counters["seconds"] = run.seconds;
  state.counters["fps"] = static_cast<double>(frames) / run.seconds;
  if (run.peakMiB > 0) state.counters["peak_MiB"] = run.peakMiB;
  // How many cores the run kept busy on average: what is left for hiding more work.
  if (run.cpuSeconds > 0) state.counters["busy_cores"] = run.cpuSeconds / run.seconds;
  results()[key] = {run.seconds, run.peakMiB};
}

std::int64_t frameCountOf(Job job) {
  return job == Job::timelapse ? timelapsePhotos : std::int64_t{slideshowPhotos} * slideFrames;
}

// Our export, in a child process.
void OurExport(benchmark::State& state, Job job) {
  const PhotoFolder& photos = PhotoFolder::shared();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const fixtures::ScratchFolder out;
  const fs::path movie = out / "ours.mp4";
  const fs::path result = out / "result.txt";
  const fs::path log = out / "log.txt";
  bench::ProcessRun run;
  for (auto _ : state) {
    run = bench::runMeasured(
        {bench::selfBinary().string(), fmt::format("--benchmark_filter=^{}/", childBenchmark)},
        out / "figures.txt",
        {fmt::format("{}={}", jobVariable, jobName(job)),
         fmt::format("{}={}", photosVariable, photos.path().string()),
         fmt::format("{}={}", movieVariable, movie.string()),
         fmt::format("{}={}", resultVariable, result.string())},
        log.string());
    if (!run.succeeded) return state.SkipWithError("the export in the child process failed");
    state.SetIterationTime(run.seconds);
  }
  double exportSeconds = 0;
  if (!(std::ifstream(result) >> exportSeconds))
    return state.SkipWithError("the child process ran no export");
  const std::int64_t frames = framesIn(movie);
  if (frames != frameCountOf(job))
    return state.SkipWithError(
        fmt::format("the movie has {} frames instead of {}", frames, frameCountOf(job)).c_str());
  report(state, fmt::format("{}/ours", jobName(job)), run, frames);
  // The export alone, without starting the process and its libraries.
  state.counters["export_seconds"] = exportSeconds;
}

// Feeds the encoder, through the muxer into a file, frames already rendered and converted
// exactly as our export would hand them over; only encoding and writing are timed.
void EncoderAlone(benchmark::State& state, Job job) {
  // The encoder introduces itself at the library's default level; the exports' children
  // write theirs into their logs.
  av_log_set_level(AV_LOG_ERROR);
  const PhotoFolder& photos = PhotoFolder::shared();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const Project project = projectOf(job, photos.path());
  const ExportSettings settings = movieSettings();
  const fixtures::ScratchFolder out;
  const PixelSize size{outputWidth, outputHeight};
  const FrameRate rate(30, 1);

  // The frames to encode. The timelapse's are its real frames, all 240. The slideshow's are
  // its first clip's 90 frames, played forwards and backwards in turn for as many frames as
  // the slideshow has: the same kind of motion without holding 1,800 frames in memory.
  std::vector<ffmpeg::Frame> prepared;
  {
    auto probeMuxer = MovieMuxer::create(out / "probe.mp4", "mp4");
    if (!probeMuxer) return state.SkipWithError("no muxer");
    auto probeTrack = addVideoTrack(*probeMuxer, settings, size, rate);
    if (!probeTrack) return state.SkipWithError("no encoder");
    const int count = job == Job::timelapse ? timelapsePhotos : slideFrames;
    const ExportRenderChain chain;
    const RenderPlan plan(project);
    // Rendered on every processor; each frame converted by a converter of its own, so that
    // only the YUV frames are held.
    const AVPixelFormat format = probeTrack->encoder.pixelFormat();
    prepared.resize(static_cast<std::size_t>(count));
    std::atomic<bool> converted{true};
    boundedParallelFor(prepared.size(), std::thread::hardware_concurrency(), [&](std::size_t i) {
      const PixelImage image =
          chain.renderer()->image(static_cast<std::int64_t>(i), plan, outputWidth, outputHeight);
      auto converter = YUVConverter::make(outputWidth, outputHeight, format);
      if (!converter) {
        converted = false;
        return;
      }
      auto frame =
          converter->convert({image.data(), image.stride(), image.width(), image.height()});
      if (frame)
        prepared[i] = std::move(*frame);
      else
        converted = false;
    });
    if (!converted) return state.SkipWithError("the conversion failed");
  }
  const std::int64_t total = frameCountOf(job);
  const auto frameAt = [&](std::int64_t i) -> const AVFrame& {
    const auto n = static_cast<std::int64_t>(prepared.size());
    if (n == 1) return *prepared.front();
    const std::int64_t period = 2 * (n - 1);
    const std::int64_t phase = i % period;
    return *prepared[static_cast<std::size_t>(phase < n ? phase : period - phase)];
  };

  bench::ProcessRun run;
  const auto processCpuSeconds = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return bench::cpuSeconds(usage);
  };
  for (auto _ : state) {
    const double cpuBefore = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto muxer = MovieMuxer::create(out / "encoder.mp4", "mp4");
    if (!muxer) return state.SkipWithError("no muxer");
    auto track = addVideoTrack(*muxer, settings, size, rate);
    if (!track) return state.SkipWithError("no encoder");
    if (!muxer->start(track->timeScale)) return state.SkipWithError("the muxer did not start");
    const auto writeAll = [&](std::vector<ffmpeg::Packet>& packets) {
      for (auto& packet : packets)
        if (!muxer->write(std::move(packet), track->stream)) return false;
      return true;
    };
    for (std::int64_t i = 0; i < total; ++i) {
      auto packets =
          track->encoder.encode(frameAt(i), i * track->ticksPerFrame, track->ticksPerFrame);
      if (!packets || !writeAll(*packets)) return state.SkipWithError("encoding failed");
    }
    auto tail = track->encoder.finish();
    if (!tail || !writeAll(*tail) || !muxer->finish())
      return state.SkipWithError("finishing failed");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    run.seconds = elapsed.count();
    run.cpuSeconds = processCpuSeconds() - cpuBefore;
    state.SetIterationTime(run.seconds);
  }
  report(state, fmt::format("{}/encoder", jobName(job)), run, total);
}

// The libx264 options our encoder runs with: libx264's default preset (our encoder sets
// none), High profile, the export's average bit rate and key frames at most 2 seconds apart.
std::vector<std::string> x264Options() {
  return {"-c:v",       "libx264",
          "-preset",    "medium",
          "-profile:v", "high",
          "-b:v",       std::to_string(exportBitRate()),
          "-g",         std::to_string(MovieTiming::keyframeInterval(FrameRate(30, 1))),
          "-pix_fmt",   "yuv420p",
          // As our encoder sets them: one thread per core, a 20-frame lookahead.
          "-threads",   std::to_string(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16)),
          "-x264-params", "rc-lookahead=20",
          "-an"};
}

// Runs one FFmpeg command as the benchmark's iteration and reports it, after checking its
// movie has the frames it should.
void runFFmpeg(benchmark::State& state, std::vector<std::string> command,
               const fixtures::ScratchFolder& out, const fs::path& movie,
               std::int64_t expectedFrames, const char* name) {
  for (std::string& option : x264Options()) command.push_back(std::move(option));
  command.push_back(movie.string());
  bench::ProcessRun run;
  for (auto _ : state) {
    run = bench::runMeasured(command, out / "figures.txt", {}, (out / "log.txt").string());
    if (!run.succeeded) return state.SkipWithError("ffmpeg failed");
    state.SetIterationTime(run.seconds);
  }
  const std::int64_t frames = framesIn(movie);
  if (frames != expectedFrames)
    return state.SkipWithError(fmt::format("ffmpeg's movie has {} frames", frames).c_str());
  report(state, name, run, frames);
}

// The timelapse the way it is done on the command line: the numbered photos as an image
// sequence, fitted into 1080p with bars, encoded.
void FFmpegTimelapse(benchmark::State& state) {
  if (!haveFFmpeg()) return state.SkipWithError("ffmpeg is not installed");
  const PhotoFolder& photos = PhotoFolder::shared();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const fixtures::ScratchFolder out;
  const fs::path movie = out / "ffmpeg.mp4";
  std::vector<std::string> command = {
      "ffmpeg",
      "-nostdin",
      "-y",
      "-loglevel",
      "error",
      "-framerate",
      "30",
      "-i",
      (photos.path() / "%03d.jpg").string(),
      "-vf",
      fmt::format("scale={0}:{1}:force_original_aspect_ratio=decrease,"
                  "pad={0}:{1}:(ow-iw)/2:(oh-ih)/2,setsar=1",
                  outputWidth, outputHeight)};
  runFFmpeg(state, std::move(command), out, movie, timelapsePhotos, "timelapse/ffmpeg");
}

// The slideshow as a filter graph: each photo cropped to 16:9 and scaled up before zoompan
// (so its integer crop steps jitter less), zooming or panning like our presets, each joined
// to the next by a half-second xfade. Every slide but the last lasts its 3 seconds plus the
// dissolve, so the movie has the same frame count as ours.
void FFmpegSlideshow(benchmark::State& state) {
  if (!haveFFmpeg()) return state.SkipWithError("ffmpeg is not installed");
  const PhotoFolder& photos = PhotoFolder::shared();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const int slides = ffmpegSlideCount();
  const fixtures::ScratchFolder out;
  const fs::path movie = out / "ffmpeg.mp4";

  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"};
  std::string graph;
  for (int i = 0; i < slides; ++i) {
    command.insert(command.end(), {"-i", (photos.path() / photoName(i)).string()});
    const int frames = slideFrames + (i + 1 < slides ? dissolveFrames : 0);
    const std::string progress = fmt::format("on/{}", frames);
    std::string zoom = "1.25";
    std::string x = "iw/2-(iw/zoom/2)";
    switch (alternateCycle()[static_cast<std::size_t>(i) % 4]) {
      case MotionPreset::zoomIn:
        zoom = "1+0.25*" + progress;
        break;
      case MotionPreset::zoomOut:
        zoom = "1.25-0.25*" + progress;
        break;
      case MotionPreset::panRight:
        x = "(iw-iw/zoom)*" + progress;
        break;
      default:
        x = "(iw-iw/zoom)*(1-" + progress + ")";
        break;
    }
    graph += fmt::format(
        "[{0}:v]scale=8000:4500:force_original_aspect_ratio=increase,crop=8000:4500,"
        "zoompan=z='{1}':x='{2}':y='ih/2-(ih/zoom/2)':d={3}:s={4}x{5}:fps=30,"
        "format=yuv420p,setsar=1[v{0}];",
        i, zoom, x, frames, outputWidth, outputHeight);
  }
  std::string last = "v0";
  for (int i = 1; i < slides; ++i) {
    const std::string joined = fmt::format("x{}", i);
    graph += fmt::format("[{}][v{}]xfade=transition=fade:duration={}:offset={}[{}];", last, i,
                         dissolveFrames / 30.0, i * slideFrames / 30, joined);
    last = joined;
  }
  graph.pop_back();
  command.insert(command.end(), {"-filter_complex", graph, "-map", "[" + last + "]"});
  runFFmpeg(state, std::move(command), out, movie, std::int64_t{slides} * slideFrames,
            "slideshow/ffmpeg");
  state.SetLabel(fmt::format("{} of the {} photos", slides, slideshowPhotos));
}

// The ratios of one export against its targets, once all its contenders have run.
void printTargets(Job job) {
  const auto& table = results();
  const auto find = [&](std::string_view who) -> std::optional<Measured> {
    const auto at = table.find(fmt::format("{}/{}", jobName(job), who));
    if (at == table.end()) return std::nullopt;
    return at->second;
  };
  const auto ours = find("ours");
  if (!ours) return;
  const auto line = [](std::string_view what, double value, std::string_view relation,
                       double target) {
    const bool met = relation == "<=" ? value <= target : value < target;
    std::fprintf(stderr, "  %-44s %8.3f  target %s %.3f  %s\n", std::string(what).c_str(), value,
                 std::string(relation).c_str(), target, met ? "met" : "MISSED");
  };
  std::fprintf(stderr, "%s export:\n", std::string(jobName(job)).c_str());
  if (const auto encoder = find("encoder"))
    line("time / encoder alone", ours->seconds / encoder->seconds,
         "<=", job == Job::timelapse ? 1.25 : 1.1);
  if (const auto ffmpeg = find("ffmpeg")) {
    if (job == Job::timelapse)
      line("time / FFmpeg command line", ours->seconds / ffmpeg->seconds, "<=", 0.2);
    else
      line(fmt::format("peak memory / FFmpeg's ({} photos)", ffmpegSlideCount()),
           ours->peakMiB / ffmpeg->peakMiB, "<=", 1.0 / 3.0);
  }
  line("peak memory (MiB)", ours->peakMiB, "<", 700.0);
}

void Export(benchmark::State& state, Job job) {
  OurExport(state, job);
  printTargets(job);
}

void registerAll() {
  for (const Job job : {Job::timelapse, Job::slideshow}) {
    const std::string name(jobName(job));
    const auto capitalised = [&] {
      std::string text = name;
      text[0] = static_cast<char>(text[0] - 'a' + 'A');
      return text;
    }();
    benchmark::RegisterBenchmark(("Export" + capitalised + "/encoderAlone").c_str(),
                                 [job](benchmark::State& state) { EncoderAlone(state, job); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Export" + capitalised + "/ffmpegCLI").c_str(),
                                 job == Job::timelapse ? FFmpegTimelapse : FFmpegSlideshow)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Export" + capitalised + "/ours").c_str(),
                                 [job](benchmark::State& state) { Export(state, job); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// The comparisons run in the parent only; a child runs its one job.
const bool parentRegistered = [] {
  if (childRegistered) return false;
  registerAll();
  return true;
}();

}  // namespace
