// One 1080p frame of a project through the frame renderer, from 24-megapixel JPEGs that are
// already decoded (into the image cache, before timing starts; the first, untimed frame makes
// each clip's coloured photo and blurred background), against the FFmpeg command line doing
// comparable work in the same run. Each case reports the median frame time ("median_ms") and,
// once the FFmpeg benchmark has run before it, how many times faster than FFmpeg's frame time
// that median is ("x_ffmpeg").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <vips/vips8>

#include "bench/camera_photo.hpp"
#include "bench/frame_timing.hpp"
#include "core/model/background.hpp"
#include "core/model/clip.hpp"
#include "core/model/media_asset.hpp"
#include "core/model/project.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

extern char** environ;

namespace {

using namespace quorvale;

constexpr std::int32_t canvasWidth = 1920;
constexpr std::int32_t canvasHeight = 1080;
constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr std::int64_t clipFrames = 90;
constexpr std::int64_t transitionFrames = 30;

// Two 24-megapixel photos as a camera gives them, written once per run into a scratch folder:
// smooth colour with grain, so they compress and decode like photographs.
struct Photos {
  Photos() {
    if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
    const vips::VImage xy = vips::VImage::xyz(photoWidth, photoHeight);
    const vips::VImage x = xy[0];
    const vips::VImage y = xy[1];
    const auto grain = [] {
      return vips::VImage::gaussnoise(photoWidth, photoHeight,
                                      vips::VImage::option()->set("sigma", 6)) -
             128;
    };
    const vips::VImage g1 = grain();
    const vips::VImage g2 = grain();
    save(x / 24 + g1, y / 16 + g1, (x + y) / 40 + g1, first);
    save(y / 16 + g2, (photoWidth - x) / 24 + g2, (x + 2 * y) / 56 + g2, second);
  }

  static void save(const vips::VImage& red, const vips::VImage& green, const vips::VImage& blue,
                   const std::filesystem::path& path) {
    bench::saveAsCameraPhoto(red.bandjoin(green).bandjoin(blue), path);
  }

  fixtures::ScratchFolder folder;
  std::filesystem::path first = folder / "first.jpg";
  std::filesystem::path second = folder / "second.jpg";
};

const Photos& photos() {
  static const Photos made;
  return made;
}

MediaAsset assetFor(const std::filesystem::path& path) {
  return MediaAsset(Uuid::random(), path.string(), std::nullopt, std::nullopt, photoWidth,
                    photoHeight, static_cast<std::int64_t>(std::filesystem::file_size(path)),
                    std::nullopt, std::nullopt, Date::fromUnixSeconds(0), std::nullopt);
}

Clip clipOf(const MediaAsset& asset, MotionPreset preset) {
  Clip clip;
  clip.assetID = asset.id;
  clip.durationFrames = clipFrames;
  clip.fit = FitMode::fit;
  clip.motion = Motion{.preset = preset, .amount = 1.0, .easing = Easing::easeInOut};
  return clip;
}

Project projectOf(Background background, std::vector<MediaAsset> assets, std::vector<Clip> clips) {
  Project project;
  project.sequence.width = canvasWidth;
  project.sequence.height = canvasHeight;
  project.sequence.background = background;
  project.assets.assign(std::move(assets));
  project.clips.assign(std::move(clips));
  return project;
}

// The frames of the plan whose recipe is a transition; every frame when `transitionsOnly` is
// false.
std::vector<std::int64_t> framesToTime(const RenderPlan& plan, bool transitionsOnly) {
  std::vector<std::int64_t> frames;
  for (std::int64_t f = 0; f < plan.frameCount(); ++f)
    if (!transitionsOnly ||
        std::holds_alternative<FrameRecipe::TransitionContent>(plan.recipe(f).content))
      frames.push_back(f);
  return frames;
}

// FFmpeg's time per frame in milliseconds, once its benchmark has run.
std::optional<double>& ffmpegFrameMilliseconds() {
  static std::optional<double> milliseconds;
  return milliseconds;
}

// Renders the frames of the project round and round, each through `FrameRenderer::image` of a
// chain made for this benchmark (an export's: 256 MiB image cache).
void renderFrames(benchmark::State& state, const Project& project, bool transitionsOnly) {
  const RenderPlan plan(project);
  const auto cache = std::make_shared<ImageCache>(ImageCache::exportBudget);
  FrameRenderer renderer(std::make_shared<ImageLoader>(cache));
  for (const ImageKey& key :
       renderer.decodeRequests(0, plan.frameCount(), plan, canvasWidth, canvasHeight)) {
    if (!renderer.loader()->imageForKey(key)) {
      state.SkipWithError("a benchmark photo did not decode");
      return;
    }
  }
  const std::vector<std::int64_t> frames = framesToTime(plan, transitionsOnly);
  const std::int64_t decodes = cache->decodeCount();
  const double median = bench::timeFrames(state, [&](int i) {
    return renderer.image(frames[static_cast<std::size_t>(i) % frames.size()], plan, canvasWidth,
                          canvasHeight);
  });
  if (cache->decodeCount() != decodes) state.SkipWithError("frames decoded photos again");
  if (const auto& ffmpeg = ffmpegFrameMilliseconds(); ffmpeg && median > 0.0)
    state.counters["x_ffmpeg"] = *ffmpeg / median;
}

// --- FFmpeg on the command line -------------------------------------------------------------

std::optional<std::filesystem::path> programOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

// Runs the program with its output thrown away; the wall time in seconds when it exits with 0.
std::optional<double> runTimed(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return elapsed.count();
}

// The arguments that make `frames` 1080p frames from the two photos:
//
//   ffmpeg -nostdin -i first.jpg -i second.jpg -filter_complex "
//     [0:v]scale=2496:-2,crop=2496:1404,zoompan=z='1+0.3*on/N':x=…:y=…:d=N:s=1920x1080:fps=30[a];
//     [1:v]scale=2496:-2,crop=2496:1404,zoompan=z=1.3:x='(iw-iw/zoom)*on/N':y=…:d=N:s=…:fps=30[b];
//     [a][b]xfade=transition=fade:duration=N/30:offset=0" -f null -
//
// Each input is its photo as one still picture, decoded once (no `-loop 1`, which would read
// and decode the file again for every frame). `scale` brings it once to the size the strongest
// motion draws it at on a 1080p canvas (1920 × 1.3 wide) and `crop` to 16:9; `zoompan` then
// makes N 1080p frames of that one picture, each a resampling of a moving crop (a zoom in on
// the first photo, a pan across the second); `xfade` blends the two for all N frames, so every
// frame costs two resamplings to 1080p and a blend: the work of a cross dissolve between two
// moving clips, without the blurred backgrounds our renderer also draws, and in the decoder's
// 4:2:0 YUV (1.5 bytes a pixel) rather than our RGBA (4 bytes). FFmpeg uses its own threads.
std::vector<std::string> ffmpegArguments(const Photos& p, std::int64_t frames) {
  const std::string n = std::to_string(frames);
  const std::string seconds = std::to_string(static_cast<double>(frames) / 30.0);
  const std::string prepare = "scale=2496:-2,crop=2496:1404,";
  const std::string output = ":d=" + n + ":s=1920x1080:fps=30";
  const std::string graph = "[0:v]" + prepare + "zoompan=z='1+0.3*on/" + n +
                            "':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2'" + output + "[a];" + "[1:v]" +
                            prepare + "zoompan=z=1.3:x='(iw-iw/zoom)*on/" + n +
                            "':y='ih/2-ih/zoom/2'" + output + "[b];" +
                            "[a][b]xfade=transition=fade:duration=" + seconds + ":offset=0";
  return {"-hide_banner",
          "-loglevel",
          "error",
          "-nostdin",
          "-i",
          p.first.string(),
          "-i",
          p.second.string(),
          "-filter_complex",
          graph,
          "-f",
          "null",
          "-"};
}

// FFmpeg's time per frame, from the difference between a short and a long run of the same
// command, so that starting the process, decoding the two photos and scaling them (all done
// once a run) drop out, as the warm cache leaves decoding out of the renderer's frames. The
// better of two such measurements. The counter "whole_run_ms" is the long run's wall time per
// frame with all of that in.
void FFmpegZoompanCrossfade(benchmark::State& state) {
  const auto ffmpeg = programOnPath("ffmpeg");
  if (!ffmpeg) {
    state.SkipWithError("ffmpeg is not on PATH: nothing to compare with");
    return;
  }
  const Photos& p = photos();
  constexpr std::int64_t shortRun = 10;
  constexpr std::int64_t longRun = 50;
  for (auto _ : state) {
    std::optional<double> best;
    double wholeRun = 0.0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto shortTime = runTimed(*ffmpeg, ffmpegArguments(p, shortRun));
      const auto longTime = runTimed(*ffmpeg, ffmpegArguments(p, longRun));
      if (!shortTime || !longTime) {
        state.SkipWithError("ffmpeg failed on the benchmark photos");
        return;
      }
      const double perFrame = (*longTime - *shortTime) / static_cast<double>(longRun - shortRun);
      if (!best || perFrame < *best) {
        best = perFrame;
        wholeRun = *longTime / static_cast<double>(longRun);
      }
    }
    state.SetIterationTime(*best);
    ffmpegFrameMilliseconds() = *best * 1e3;
    state.counters["whole_run_ms"] = wholeRun * 1e3;
  }
}
// First in this file, so the renderer's cases after it can compare with its figure.
BENCHMARK(FFmpegZoompanCrossfade)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The renderer ---------------------------------------------------------------------------

// A 3:2 photo fitted, still, on a colour background.
void FrameRendererStillOnColor(benchmark::State& state) {
  const MediaAsset asset = assetFor(photos().first);
  renderFrames(state,
               projectOf(Background::color(RGBA(0.1, 0.1, 0.12)), {asset},
                         {clipOf(asset, MotionPreset::none)}),
               false);
}
BENCHMARK(FrameRendererStillOnColor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A fitted photo zooming in over its own blurred image, every frame of its clip.
void FrameRendererKenBurnsOnBlur(benchmark::State& state) {
  const MediaAsset asset = assetFor(photos().first);
  renderFrames(state,
               projectOf(Background::defaultBlur(), {asset}, {clipOf(asset, MotionPreset::zoomIn)}),
               false);
}
BENCHMARK(FrameRendererKenBurnsOnBlur)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The frames of a transition between a clip zooming in and one panning, both fitted over
// their blurred photos; the two sides are rendered concurrently.
void renderTransition(benchmark::State& state, TransitionKind kind) {
  const MediaAsset first = assetFor(photos().first);
  const MediaAsset second = assetFor(photos().second);
  Clip outgoing = clipOf(first, MotionPreset::zoomIn);
  outgoing.transitionOut =
      Transition{.kind = kind, .durationFrames = transitionFrames, .direction = Direction::left};
  renderFrames(state,
               projectOf(Background::defaultBlur(), {first, second},
                         {outgoing, clipOf(second, MotionPreset::panLeft)}),
               true);
}

void FrameRendererCrossDissolve(benchmark::State& state) {
  renderTransition(state, TransitionKind::crossDissolve);
}
BENCHMARK(FrameRendererCrossDissolve)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void FrameRendererPush(benchmark::State& state) {
  renderTransition(state, TransitionKind::push);
}
BENCHMARK(FrameRendererPush)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
