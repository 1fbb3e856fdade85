// Animated GIF export of a slideshow (12 generated photos, 2 seconds each at 30 fps, zooming
// and panning, joined by half-second cross dissolves: 343 GIF frames at 100/7 frames a second)
// at 480 × 270 and at 960 × 540, measured in the same run against FFmpeg's two passes
// (`palettegen=stats_mode=diff`, then `paletteuse`) encoding the very frames our renderer
// makes, read raw. Both sides run as child processes of their own, so each one's peak resident
// memory is the kernel's figure for it alone; FFmpeg's time and memory cover both its passes.
//
// The machine may be shared, so the two take turns, in alternating order, for a number of
// rounds (QUORVALE_BENCH_GIF_ROUNDS, 3 unless set); the ratio reported is the median of the
// rounds' ratios, beside the load average seen. File size and the mean SSIM of each GIF
// against the rendered frames (FFmpeg's `ssim` filter) do not depend on the load.
//
// `GIFQuantise/*` measures the choice behind the export's workers on 64 of the rendered
// frames: one frame at a time with libimagequant's own threads (how the writer quantised
// before), a frame per core with libimagequant's threads left to their defaults, and a frame
// per core with each quantiser kept on its worker's thread.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <vips/vips8>

#include "bench/camera_photo.hpp"
#include "bench/child_benchmark.hpp"
#include "bench/measured_process.hpp"
#include "bench/photo_projects.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/export/export_test_support.hpp"
#include "core/export/gif_frame_pipeline.hpp"
#include "core/export/gif_frame_quantiser.hpp"
#include "core/export/gif_plan.hpp"
#include "core/export/rendered_frame_source.hpp"
#include "core/export/video_exporter.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/motion.hpp"
#include "core/model/project.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/platform/system/processor_count.hpp"
#include "core/timeline/frame_recipe.hpp"
#include "core/timeline/timeline_index.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;

constexpr int photoCount = 12;
constexpr int photoWidth = 3000;
constexpr int photoHeight = 2000;
constexpr int slideFrames = 60;     // 2 s at 30 fps
constexpr int dissolveFrames = 15;  // 0.5 s
// GIF delays are whole hundredths of a second. A delay of 6 would give 16.7 frames a second, over
// this limit, so the delay is 7 and the rate 100/7, the one FFmpeg is told in rawInput.
constexpr double maxGIFRate = 15.0;

// Where a child export finds its job.
constexpr const char* photosVariable = "QUORVALE_GIF_BENCH_PHOTOS";
constexpr const char* gifVariable = "QUORVALE_GIF_BENCH_GIF";
// Only the width is passed on; parent and child both get the height from sizeOfWidth, so they
// agree on it.
constexpr const char* sizeVariable = "QUORVALE_GIF_BENCH_WIDTH";
constexpr const char* childBenchmark = "GIFExportInChild";

// Used both to write the photos and to name the project's assets, so the two can't drift apart.
std::string photoName(int index) {
  return fmt::format("{:02d}.jpg", index);
}

// The run's photos, written on first use into a folder removed when the program ends: colour
// ramps and rings moved on from photo to photo, with grain of their own.
class PhotoFolder {
 public:
  // Made by the first caller. The child never calls this: it reads the parent's photos from the
  // folder named in its environment.
  static const PhotoFolder& shared() {
    static const PhotoFolder folder;
    return folder;
  }
  // False when libvips would not start or one of the photos failed, so test it before using the
  // folder.
  bool ready() const { return ready_; }
  const fs::path& path() const { return scratch_.path(); }

 private:
  PhotoFolder() {
    if (!vipsIsReady()) return;
    try {
      using vips::VImage;
      for (int i = 0; i < photoCount; ++i) {
        const VImage xy = VImage::xyz(photoWidth, photoHeight);
        // The offsets slide the pattern from photo to photo, while the ramp lengths below change
        // with i as well: red rises every 12 pixels in photo 0 and every 23 in photo 11.
        const VImage x = xy[0] + i * 90;
        const VImage y = xy[1] + i * 40;
        const VImage dx = x - photoWidth / 2.0;
        const VImage dy = y - photoHeight / 2.0;
        const VImage red = (x / (12 + i) + y / 20) % 256;
        const VImage green = (x / 20 + y / (12 + i)) % 256;
        const VImage blue = ((dx * dx + dy * dy) / (1500 + 100 * i)) % 256;
        // The seed gives each photo its own grain, and the same grain on every run. Its default
        // mean of 128 is taken off again when the layers are added.
        const VImage grain = VImage::gaussnoise(
            photoWidth, photoHeight, VImage::option()->set("sigma", 6.0)->set("seed", i));
        bench::saveAsCameraPhoto(red.bandjoin(green).bandjoin(blue) + grain - 128,
                                 path() / photoName(i));
      }
      // Reached only when every photo was saved, since a failure leaves the loop by an exception.
      ready_ = true;
    } catch (const std::exception&) {
      vips_error_clear();
    }
  }

  fixtures::ScratchFolder scratch_;
  bool ready_ = false;
};

// Parent and child both build their project here, so the frames FFmpeg encodes and the ones our
// export renders come from the same slideshow.
Project slideshow(const fs::path& photos, PixelSize size) {
  return bench::photoSlideshow(
      bench::photoAssets(photos, photoCount, photoName, {photoWidth, photoHeight}), size,
      FrameRate(30, 1), slideFrames, dissolveFrames);
}

ExportSettings gifSettings() {
  ExportSettings settings;
  settings.container = ExportContainer::gif;
  // The same limit goes to GIFPlan in renderFrames. If the two differed, the exported GIF and the
  // raw frames would no longer match in number.
  settings.gif.maxFrameRate = maxGIFRate;
  // Matches the -loop 0 in FFmpeg's second pass.
  settings.gif.loopCount = 0;
  return settings;
}

// Gives 16:9 in whole pixels: 480 becomes 270 and 960 becomes 540. A width that is not a multiple
// of 16 would have its height rounded down.
PixelSize sizeOfWidth(std::int64_t width) {
  return {width, width * 9 / 16};
}

// ---------------------------------------------------------------------------------------
// The child side: one GIF export through the exporter the application uses

void GIFExportInChild(benchmark::State& state) {
  // All three variables must be set, as neither a path nor atoll can be made from a null pointer.
  // runOurs passes them all.
  const fs::path photos = std::getenv(photosVariable);
  const fs::path gif = std::getenv(gifVariable);
  const PixelSize size = sizeOfWidth(std::atoll(std::getenv(sizeVariable)));
  const Project project = slideshow(photos, size);
  const ExportRenderChain chain;
  VideoExporter::Setup setup = chain.exporterSetup();
  // Keeps temporary files beside the GIF, in the scratch folder the parent removes.
  setup.temporaryDirectory = gif.parent_path();
  const VideoExporter exporter(std::move(setup));
  for (auto _ : state) {
    if (!exporter.exportProject(project, gifSettings(), gif)) {
      state.SkipWithError("the export failed");
      // A skipped benchmark alone would still let the program end with status 0, so the child
      // leaves at once with a status that tells of the failure.
      std::exit(3);
    }
  }
}

const bool childRegistered = bench::registerChildBenchmark(
    childBenchmark, GIFExportInChild, {photosVariable, gifVariable, sizeVariable});

// ---------------------------------------------------------------------------------------
// The parent side

// The GIF's frames as our renderer makes them, RGB, one after another in one file.
struct RenderedFrames {
  fs::path file;
  std::int64_t count = 0;
};

// Walks the GIF's own frame plan rather than the project's frames, so the file holds the pictures
// the export has to encode. Gives nothing when a picture has the wrong size or the file can't be
// written.
std::optional<RenderedFrames> renderFrames(const Project& project, PixelSize size,
                                           const fs::path& file) {
  const ExportRenderChain chain;
  RenderedFrameSource source(chain.renderer(), project, size);
  const TimelineIndex index(project.clips);
  const GIFPlan plan = GIFPlan::make(index.totalFrames(), project.sequence.frameRate, maxGIFRate);
  std::ofstream out(file, std::ios::binary);
  // One buffer serves every frame. At 480 × 270 it is 388,800 bytes, so 343 frames make a file of
  // about 133 MB.
  std::vector<char> rgb(static_cast<std::size_t>(size.width * size.height * 3));
  for (std::int64_t i = 0; i < plan.frameCount(); ++i) {
    // One GIF frame lasts 7/100 s, which is 2.1 project frames at 30 fps, so the plan has to
    // choose the project frame to show.
    const std::int64_t s = plan.sourceFrame(i);
    source.advance(s);
    const PixelImage picture =
        source.render(FrameRecipe::make(s, index, project.sequence, project.overlay), size, {});
    // Raw video has no headers: a single picture of another size would shift every frame after it.
    if (picture.width() != size.width || picture.height() != size.height) return std::nullopt;
    char* at = rgb.data();
    // Copies the first three bytes of each pixel and steps over the rest, packing the rows without
    // gaps as rgb24 expects.
    for (std::int32_t y = 0; y < picture.height(); ++y)
      for (std::int32_t x = 0; x < picture.width(); ++x)
        for (int c = 0; c < 3; ++c)
          *at++ = static_cast<char>(picture.row(y)[x * PixelImage::bytesPerPixel + c]);
    // A failed write leaves the stream in a failed state, so the loop need not test each one.
    out.write(rgb.data(), static_cast<std::streamsize>(rgb.size()));
  }
  source.cancelPrefetch();
  if (!out) return std::nullopt;
  return RenderedFrames{file, plan.frameCount()};
}

// FFmpeg applies options to the input that follows them, so all of these must stand before -i.
// Size, pixel format and rate have to be spelled out because the file itself tells none of them.
std::vector<std::string> rawInput(const RenderedFrames& frames, PixelSize size) {
  return {"-f",          "rawvideo",
          "-pix_fmt",    "rgb24",
          "-video_size", fmt::format("{}x{}", size.width, size.height),
          "-framerate",  "100/7",
          "-i",          frames.file.string()};
}

std::vector<std::string> ffmpegCommand(std::vector<std::string> middle) {
  // With -y, the palette and GIF of an earlier round are overwritten without a question, and
  // -nostdin keeps FFmpeg from reading the terminal.
  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"};
  command.insert(command.end(), middle.begin(), middle.end());
  return command;
}

// The frames a GIF decodes to, as ffprobe counts them; -1 when it can't be read.
std::int64_t framesIn(const fs::path& gif) {
  const std::string out = fixtures::commandOutput(fmt::format(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
      "-of csv=p=0 '{}' 2>/dev/null",
      gif.string()));
  // The error stream is dropped, so a failed ffprobe leaves nothing to parse. Text that is not a
  // number counts as 0 frames, which the caller's comparison rejects as well.
  return out.empty() ? -1 : std::atoll(out.c_str());
}

// The mean SSIM of a GIF's frames against the rendered frames, frame by frame; -1 when it
// can't be measured.
double meanSSIM(const fs::path& gif, const RenderedFrames& frames, PixelSize size) {
  // The ssim filter reports its result in the log at info level, hence this log level and the 2>&1
  // that brings the log into the captured output.
  std::string command = fmt::format("ffmpeg -nostdin -loglevel info -i '{}'", gif.string());
  for (const std::string& part : rawInput(frames, size)) command += " '" + part + "'";
  // Both streams get a time base of 1 and their frame number as timestamp, so frame 5 is compared
  // with frame 5 whatever the GIF's delays say. The GIF is turned into RGB first to match the raw
  // frames.
  command +=
      " -lavfi '[0:v]format=rgb24,settb=1,setpts=N[a];[1:v]settb=1,setpts=N[b];[a][b]ssim' "
      "-f null - 2>&1";
  const std::string out = fixtures::commandOutput(command);
  // The summary comes at the end, so the last match is taken. From "All:0.98 (17.0)" the 4
  // characters of the label are skipped and atof stops at the space, giving 0.98.
  const auto at = out.rfind("All:");
  return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + 4);
}

// The first number in the file is the average over the last minute. Where the file can't be
// opened, the result stays 0.
double loadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// Works on a copy, so the caller's values keep their order. For 0.50, 0.42 and 0.44 it gives 0.44;
// for an even number of values, the mean of the middle two.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int roundCount() {
  if (const char* text = std::getenv("QUORVALE_BENCH_GIF_ROUNDS"))
    return std::clamp(std::atoi(text), 1, 20);
  return 3;
}

std::int64_t fileSize(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

// Renders the reference frames once, has both encoders make their GIFs in turn, then checks the
// last round's files. Rendering happens outside the timed children: our export's time includes its
// own rendering, while FFmpeg only reads finished frames.
void GIFExport(benchmark::State& state, std::int64_t width) {
  const PixelSize size = sizeOfWidth(width);
  if (!bench::programRuns("ffmpeg", fixtures::ScratchFolder() / "figures.txt"))
    return state.SkipWithError("ffmpeg is not installed");
  const PhotoFolder& photos = PhotoFolder::shared();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const Project project = slideshow(photos.path(), size);
  const fixtures::ScratchFolder out;
  const auto frames = renderFrames(project, size, out / "frames.rgb");
  if (!frames) return state.SkipWithError("the frames could not be rendered");

  const fs::path ours = out / "ours.gif";
  const fs::path theirs = out / "ffmpeg.gif";
  const fs::path palette = out / "palette.png";
  const auto runOurs = [&] {
    std::error_code ignored;
    // Removing the last round's GIF first makes the exists test below speak for this round alone.
    fs::remove(ours, ignored);
    bench::ProcessRun run = bench::runChildBenchmark(childBenchmark,
                                                     {{photosVariable, photos.path().string()},
                                                      {gifVariable, ours.string()},
                                                      {sizeVariable, std::to_string(size.width)}},
                                                     out / "figures.txt", out / "ours.log");
    run.succeeded = run.succeeded && fs::exists(ours);
    return run;
  };
  const auto runFFmpeg = [&]() -> bench::ProcessRun {
    std::vector<std::string> first = rawInput(*frames, size);
    first.insert(first.end(), {"-vf", "palettegen=stats_mode=diff", palette.string()});
    const bench::ProcessRun generated = bench::runMeasured(
        ffmpegCommand(std::move(first)), out / "figures.txt", {}, (out / "ffmpeg.log").string());
    if (!generated.succeeded) return generated;
    std::vector<std::string> second = rawInput(*frames, size);
    // paletteuse takes the pictures as its first input and the palette as its second, so the raw
    // frames must come before the palette file.
    second.insert(second.end(),
                  {"-i", palette.string(), "-lavfi", "paletteuse", "-loop", "0", theirs.string()});
    bench::ProcessRun used = bench::runMeasured(
        ffmpegCommand(std::move(second)), out / "figures.txt", {}, (out / "ffmpeg.log").string());
    // The passes run one after the other, so their times add up but their memory does not: peaks
    // of 90 and 120 MiB count as 120.
    used.seconds += generated.seconds;
    used.cpuSeconds += generated.cpuSeconds;
    used.peakMiB = std::max(used.peakMiB, generated.peakMiB);
    return used;
  };

  std::vector<double> ratios;
  std::vector<double> loads;
  bench::ProcessRun lastOurs;
  bench::ProcessRun lastTheirs;
  double ourPeak = 0;
  double theirPeak = 0;
  for (auto _ : state) {
    for (int round = 0; round < roundCount(); ++round) {
      loads.push_back(loadAverage());
      bench::ProcessRun a;
      bench::ProcessRun b;
      // Alternating the order keeps either side from always gaining by going second. With 3 rounds
      // ours goes first in rounds 1 and 3.
      if (round % 2 == 0) {
        a = runOurs();
        b = runFFmpeg();
      } else {
        b = runFFmpeg();
        a = runOurs();
      }
      if (!a.succeeded) return state.SkipWithError("our export failed");
      if (!b.succeeded) return state.SkipWithError("ffmpeg failed");
      // Dividing within a round compares two runs made close together under similar load. A ratio
      // below 1 means ours was faster.
      ratios.push_back(a.seconds / b.seconds);
      ourPeak = std::max(ourPeak, a.peakMiB);
      theirPeak = std::max(theirPeak, b.peakMiB);
      lastOurs = a;
      lastTheirs = b;
      std::fprintf(stderr,
                   "  round %d (%s first, load %.1f): ours %.2f s (%.1f s of processor time), "
                   "FFmpeg %.2f s (%.1f s), %.3f\n",
                   round + 1, round % 2 == 0 ? "ours" : "FFmpeg", loads.back(), a.seconds,
                   a.cpuSeconds, b.seconds, b.cpuSeconds, ratios.back());
    }
    // The benchmark's own time is that of the last round's export only; time_ratio is the figure
    // that takes in all rounds.
    state.SetIterationTime(lastOurs.seconds);
  }
  const std::int64_t ourFrames = framesIn(ours);
  const std::int64_t theirFrames = framesIn(theirs);
  // Must come before the SSIM, which pairs frames by number and would mean little if either GIF
  // had dropped or doubled some.
  if (ourFrames != frames->count || theirFrames != frames->count)
    return state.SkipWithError(fmt::format("the GIFs have {} and {} frames instead of {}",
                                           ourFrames, theirFrames, frames->count)
                                   .c_str());
  const double ourSSIM = meanSSIM(ours, *frames, size);
  const double theirSSIM = meanSSIM(theirs, *frames, size);
  // An unreadable file has size 0, so the divisor is held to at least 1.
  const double sizeRatio = static_cast<double>(fileSize(ours)) /
                           static_cast<double>(std::max<std::int64_t>(1, fileSize(theirs)));
  const double timeRatio = median(ratios);

  // Worked out from the frame size and processor count, not observed in the child.
  const std::size_t inFlight = GIFFramePipeline::capacityFor(size, activeProcessorCount());
  state.counters["frames"] = static_cast<double>(frames->count);
  state.counters["time_ratio"] = timeRatio;
  state.counters["size_ratio"] = sizeRatio;
  state.counters["ssim"] = ourSSIM;
  state.counters["ssim_ffmpeg"] = theirSSIM;
  state.counters["peak_MiB"] = ourPeak;
  state.counters["peak_MiB_ffmpeg"] = theirPeak;
  state.counters["in_flight"] = static_cast<double>(inFlight);

  // Any relation other than "<=" is taken as ">=". A missed target is only printed and does not
  // fail the benchmark.
  const auto line = [](std::string_view what, double value, std::string_view relation,
                       double target) {
    const bool met = relation == "<=" ? value <= target : value >= target;
    std::fprintf(stderr, "  %-40s %8.3f  target %s %.3f  %s\n", std::string(what).c_str(), value,
                 std::string(relation).c_str(), target, met ? "met" : "MISSED");
  };
  std::fprintf(stderr, "GIF export at %lldx%lld, %lld frames (load average %.1f to %.1f):\n",
               static_cast<long long>(size.width), static_cast<long long>(size.height),
               static_cast<long long>(frames->count), *std::min_element(loads.begin(), loads.end()),
               *std::max_element(loads.begin(), loads.end()));
  line("time / FFmpeg's (median of rounds)", timeRatio, "<=", 0.5);
  line("file size / FFmpeg's", sizeRatio, "<=", 1.0);
  line("mean SSIM (FFmpeg's is the target)", ourSSIM, ">=", theirSSIM);
  std::fprintf(stderr, "  %-40s %8.1f  FFmpeg's %.1f\n", "peak memory (MiB)", ourPeak, theirPeak);
  // Processor time over elapsed time is the average number of cores at work: 12 s of processor
  // time in 2 s means 6.
  std::fprintf(stderr, "  %-40s %8.2f  FFmpeg's %.2f\n", "busy cores (last round)",
               lastOurs.cpuSeconds / lastOurs.seconds, lastTheirs.cpuSeconds / lastTheirs.seconds);
  std::fprintf(stderr, "  %-40s %8zu  with %lld workers\n", "frames on their way at most", inFlight,
               static_cast<long long>(activeProcessorCount()));
}

// ---------------------------------------------------------------------------------------
// How the quantisers share the machine

enum class Quantising { oneAtATime, perCoreLibraryThreads, perCoreOwnThread };

// RUSAGE_SELF covers every thread of the process, so threads libimagequant starts for itself are
// counted along with the workers.
double processorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return bench::cpuSeconds(usage);
}

// 64 rendered frames of the 480 × 270 slideshow, made once.
const std::vector<PixelImage>& quantiserFrames() {
  static const std::vector<PixelImage> frames = [] {
    std::vector<PixelImage> made;
    const PhotoFolder& photos = PhotoFolder::shared();
    // An empty list is kept for the rest of the run like a full one, so a failure here is not
    // tried again.
    if (!photos.ready()) return made;
    const PixelSize size = sizeOfWidth(480);
    const Project project = slideshow(photos.path(), size);
    const ExportRenderChain chain;
    RenderedFrameSource source(chain.renderer(), project, size);
    const TimelineIndex index(project.clips);
    // Every second frame from 0 to 126 makes the 64 pictures.
    for (std::int64_t s = 0; s < 128; s += 2) {
      source.advance(s);
      made.push_back(
          source.render(FrameRecipe::make(s, index, project.sequence, project.overlay), size, {}));
    }
    source.cancelPrefetch();
    return made;
  }();
  return frames;
}

void GIFQuantise(benchmark::State& state, Quantising how) {
  const std::vector<PixelImage>& frames = quantiserFrames();
  if (frames.empty()) return state.SkipWithError("the frames could not be rendered");
  // The first variant has a single worker, leaving any parallel work to the library; the others
  // have one worker per active processor.
  const std::size_t threads =
      how == Quantising::oneAtATime ? 1 : static_cast<std::size_t>(activeProcessorCount());
  double processor = 0;
  for (auto _ : state) {
    const double before = processorSeconds();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    {
      // Threads of their own each time, so no setting stays from another variant.
      std::vector<std::jthread> workers;
      for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&] {
          // Called on the worker itself and before its quantiser is made, so the choice is in
          // place when the first frame arrives.
          if (how == Quantising::perCoreOwnThread) GIFFrameQuantiser::keepOnThisThread();
          GIFFrameQuantiser quantiser;
          // Each increment hands a frame to exactly one worker, and a worker stops at its first
          // number past the end: with 8 workers and 64 frames, next finishes at 72.
          for (std::size_t i = next++; i < frames.size(); i = next++)
            if (!quantiser.quantise(frames[i])) failed = true;
        });
    }
    // The jthreads were joined as the block above closed, so all their work is in this figure and
    // failed has its final value.
    processor += processorSeconds() - before;
    if (failed) return state.SkipWithError("a frame could not be quantised");
  }
  const auto quantised = static_cast<double>(state.iterations() * frames.size());
  state.counters["fps"] = benchmark::Counter(quantised, benchmark::Counter::kIsRate);
  // 10 iterations of 64 frames are 640; 3.2 s of processor time for them would be 5 ms a frame.
  state.counters["cpu_ms_per_frame"] = processor * 1000.0 / quantised;
}

const bool parentRegistered = [] {
  // Variables in one source file are initialised from top to bottom, so childRegistered already
  // has its value. A child process thus registers none of the benchmarks below and can't start
  // children of its own.
  if (childRegistered) return false;
  // The width is captured by value because the benchmark runs long after this loop has ended.
  // There is one iteration, as the rounds are repeated inside it.
  for (const std::int64_t width : {480, 960})
    benchmark::RegisterBenchmark(fmt::format("GIFExport/{}x{}", width, width * 9 / 16).c_str(),
                                 [width](benchmark::State& state) { GIFExport(state, width); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  const std::pair<Quantising, const char*> variants[] = {
      {Quantising::oneAtATime, "oneAtATime"},
      {Quantising::perCoreLibraryThreads, "perCoreLibraryThreads"},
      {Quantising::perCoreOwnThread, "perCoreOwnThread"}};
  // These use real time because the work is done on other threads: the main thread's processor
  // time would be close to nothing, and fps would come out far too high.
  for (const auto& [how, name] : variants)
    benchmark::RegisterBenchmark(fmt::format("GIFQuantise/{}", name).c_str(),
                                 [how](benchmark::State& state) { GIFQuantise(state, how); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
  return true;
}();

}  // namespace
