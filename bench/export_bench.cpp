// Movie exports of camera-sized photos, each measured in the same run against the FFmpeg
// command line doing the same job and against the H.264 encoder alone:
//
// - Timelapse: 120 and 1,000 photos of 24 megapixels, one per frame, 1080p at 30 fps, also
//   against melt (the MLT engine's command line) where it is installed.
// - Slideshow: 20 of those photos, 3 seconds each, zooming and panning, joined by half-second
//   cross dissolves.
//
// And, for each of HEVC, ProRes 422 and ProRes 4444, a slideshow of 8 of the photos (720
// frames) against that codec's encoder alone and against the FFmpeg command line encoding
// the same ready frames (read raw, in the encoder's own layout) with the same encoder
// settings: what is measured there is how close the export comes to the encoder's speed.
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
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include "bench/blocked_waits.hpp"
#include "bench/camera_photo_folder.hpp"
#include "bench/child_benchmark.hpp"
#include "bench/generated_photos.hpp"
#include "bench/measured_process.hpp"
#include "bench/photo_projects.hpp"
#include "bench/thread_states.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/export/export_test_support.hpp"
#include "core/export/movie_timing.hpp"
#include "core/export/movie_tracks.hpp"
#include "core/export/video_exporter.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/motion.hpp"
#include "core/model/project.hpp"
#include "core/platform/av/movie_muxer.hpp"
#include "core/platform/av/video_encoder.hpp"
#include "core/platform/av/yuv_converter.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/system/bounded_parallel_for.hpp"
#include "core/platform/system/freed_memory.hpp"
#include "core/render/frame_renderer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;

constexpr int photoWidth = bench::cameraPhotoWidth;
constexpr int photoHeight = bench::cameraPhotoHeight;
// The timelapses' photo counts, and the 240 frames the encoder settings are weighed on.
constexpr int timelapseCounts[] = {120, bench::cameraPhotoMost};
constexpr int settingsPhotos = bench::cameraPhotoCycle;
constexpr int slideshowPhotos = 20;
constexpr int masterPhotos = 8;     // the codec slideshows: 24 seconds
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

// Where a child export finds its job.
constexpr const char* jobVariable = "QUORVALE_EXPORT_BENCH_JOB";
constexpr const char* photosVariable = "QUORVALE_EXPORT_BENCH_PHOTOS";
constexpr const char* movieVariable = "QUORVALE_EXPORT_BENCH_MOVIE";
constexpr const char* resultVariable = "QUORVALE_EXPORT_BENCH_RESULT";
constexpr const char* codecVariable = "QUORVALE_EXPORT_BENCH_CODEC";
constexpr const char* countVariable = "QUORVALE_EXPORT_BENCH_COUNT";
constexpr const char* childBenchmark = "ExportJobInChild";

std::string photoName(int index) {
  return bench::cameraPhotoName(index);
}

const bench::GeneratedPhotoFolder& photoFolder(int count) {
  return bench::cameraPhotoFolder(count);
}

// ---------------------------------------------------------------------------------------
// The projects, as an import of the photos would make them

enum class Job { timelapse, slideshow, master };

std::string_view jobName(Job job) {
  switch (job) {
    case Job::timelapse:
      return "timelapse";
    case Job::slideshow:
      return "slideshow";
    case Job::master:
      return "master";
  }
  return {};
}

Job jobNamed(std::string_view name) {
  if (name == "timelapse") return Job::timelapse;
  return name == "master" ? Job::master : Job::slideshow;
}

bool isSlideshow(Job job) {
  return job != Job::timelapse;
}

// One export against its contenders: a job in one codec, a timelapse of some number of photos.
struct Contest {
  Job job = Job::slideshow;
  VideoCodec codec = VideoCodec::h264;
  int timelapsePhotos = 0;

  int photoCount() const {
    switch (job) {
      case Job::timelapse:
        return timelapsePhotos;
      case Job::slideshow:
        return slideshowPhotos;
      case Job::master:
        return masterPhotos;
    }
    return 0;
  }
  std::int64_t frameCount() const {
    return job == Job::timelapse ? timelapsePhotos : std::int64_t{photoCount()} * slideFrames;
  }
  const bench::GeneratedPhotoFolder& folder() const { return photoFolder(photoCount()); }

  // How its figures are filed: the H.264 slideshow by its job alone.
  std::string key() const {
    if (job == Job::timelapse) return fmt::format("timelapse-{}", timelapsePhotos);
    if (codec == VideoCodec::h264) return std::string(jobName(job));
    return fmt::format("{}-{}", jobName(job), rawValue(codec));
  }
};

Project projectOf(Contest contest, const fs::path& photos) {
  const Job job = contest.job;
  std::vector<MediaAsset> assets =
      bench::photoAssets(photos, contest.photoCount(), photoName, {photoWidth, photoHeight});
  const PixelSize size{outputWidth, outputHeight};
  if (!isSlideshow(job)) {
    const std::size_t clips = assets.size();
    return bench::photoTimelapse(std::move(assets), size, FrameRate(30, 1), clips);
  }
  return bench::photoSlideshow(std::move(assets), size, FrameRate(30, 1), slideFrames,
                               dissolveFrames);
}

// ProRes only goes into QuickTime movies.
ExportContainer containerOf(VideoCodec codec) {
  return codec == VideoCodec::proRes422 || codec == VideoCodec::proRes4444 ? ExportContainer::mov
                                                                           : ExportContainer::mp4;
}

std::string movieName(std::string_view who, VideoCodec codec) {
  return fmt::format("{}.{}", who, rawValue(containerOf(codec)));
}

ExportSettings movieSettings(VideoCodec codec = VideoCodec::h264) {
  ExportSettings settings;
  settings.container = containerOf(codec);
  settings.codec = codec;
  settings.quality = ExportQuality::high();
  settings.includeAudio = false;
  return settings;
}

// The bit rate our export gives the encoder, for FFmpeg to use too.
std::int64_t exportBitRate(VideoCodec codec = VideoCodec::h264) {
  return MovieTiming::averageBitRate(codec, movieSettings(codec).quality, outputWidth, outputHeight,
                                     FrameRate(30, 1))
      .value_or(0);
}

// ---------------------------------------------------------------------------------------
// The child side: one export, its own time written to the result file

void ExportJobInChild(benchmark::State& state) {
  // As the application does at its start.
  returnFreedMemoryPromptly();
  const std::string job = std::getenv(jobVariable);
  const fs::path photos = std::getenv(photosVariable);
  const fs::path movie = std::getenv(movieVariable);
  const char* resultFile = std::getenv(resultVariable);
  const char* codecName = std::getenv(codecVariable);
  const char* count = std::getenv(countVariable);
  const VideoCodec codec = fromRawValue<VideoCodec>(codecName ? codecName : "");
  const Contest contest{jobNamed(job), codec, count != nullptr ? std::atoi(count) : 0};
  const Project project = projectOf(contest, photos);

  const ExportRenderChain chain;
  VideoExporter::Setup setup = chain.exporterSetup();
  setup.temporaryDirectory = movie.parent_path();
  const VideoExporter exporter(std::move(setup));
  for (auto _ : state) {
    // QUORVALE_EXPORT_BENCH_THREADS: the child's log gets a profile of its threads and of the
    // time each spent blocked, and where.
    std::optional<bench::ThreadStates> threads;
    if (std::getenv("QUORVALE_EXPORT_BENCH_THREADS") != nullptr) {
      threads.emplace();
      bench::blocked::start();
    }
    const auto start = std::chrono::steady_clock::now();
    const ExportOutcome outcome = exporter.exportProject(project, movieSettings(codec), movie);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (threads) {
      bench::blocked::print(stderr);
      threads->print(stderr);
    }
    if (!outcome) {
      state.SkipWithError("the export failed");
      std::exit(3);
    }
    if (resultFile != nullptr)
      std::ofstream(resultFile) << fmt::format("{} {}\n", elapsed.count(), outcome->frameCount);
  }
}

// Only a benchmark process started with a job has it, so normal runs never list it.
const bool childRegistered = bench::registerChildBenchmark(
    childBenchmark, ExportJobInChild, {jobVariable, photosVariable, movieVariable});

// ---------------------------------------------------------------------------------------
// The parent side

// How a movie's pictures compare with the frames it was encoded from: PSNR (dB) and SSIM
// over all frames, and the least PSNR of any one frame, which a frame out of its place, left
// out or shown twice brings down by tens of decibels.
struct PictureFidelity {
  double psnr = 0.0;
  double ssim = 0.0;
  double leastFramePSNR = 0.0;
};
std::optional<PictureFidelity> fidelityOf(Contest contest, const fs::path& movie,
                                          std::string& failure);

// What each contender measured, for the ratios.
struct Measured {
  double seconds = 0.0;
  double peakMiB = 0.0;
  double cpuSeconds = 0.0;
  // Our timelapse's pictures against the frames they were made of.
  std::optional<PictureFidelity> fidelity;
};
std::map<std::string, Measured>& results() {
  static std::map<std::string, Measured> table;
  return table;
}

// Whether `program` (a contender or a tool the benchmarks run) is installed; asked once each.
bool installed(const std::string& program) {
  static std::map<std::string, bool> known;
  const auto [at, added] = known.try_emplace(program, false);
  if (added) {
    const fixtures::ScratchFolder scratch;
    at->second = bench::programRuns(program, scratch / "figures.txt");
  }
  return at->second;
}

// The number that follows `key` in `text`, looking from the last place `within` stands (from
// the last `key` unless told); none when there is no such number.
std::optional<double> figureAfter(const std::string& text, std::string_view key,
                                  std::string_view within = {}) {
  const auto start = text.rfind(within.empty() ? key : within);
  const auto at = start == std::string::npos ? start : text.find(key, start);
  if (at == std::string::npos) return std::nullopt;
  return std::atof(text.c_str() + at + key.size());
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
  results()[key] = {run.seconds, run.peakMiB, run.cpuSeconds, std::nullopt};
}

// What ffprobe says of a movie's video: its tag, profile and colours, one "key=value" a line.
std::string videoFacts(const fs::path& movie) {
  return fixtures::commandOutput(
      fmt::format("ffprobe -v error -select_streams v:0 -show_entries "
                  "stream=codec_tag_string,profile,color_primaries,color_transfer,color_space "
                  "-of default=noprint_wrappers=1 '{}' 2>/dev/null",
                  movie.string()));
}

// Whether the movie reads back as every export of the codec must: its tag, for H.264 the
// High profile, and BT.709 colours. Empty when it does, else what differs.
std::string misreadFacts(const fs::path& movie, VideoCodec codec) {
  const std::string facts = videoFacts(movie);
  std::vector<std::string> wanted = {"color_primaries=bt709", "color_transfer=bt709",
                                     "color_space=bt709"};
  const auto tag = [codec] {
    switch (codec) {
      case VideoCodec::h264:
        return "avc1";
      case VideoCodec::hevc:
        return "hvc1";
      case VideoCodec::proRes422:
        return "apcn";
      case VideoCodec::proRes4444:
        return "ap4h";
    }
    return "";
  };
  wanted.push_back(fmt::format("codec_tag_string={}", tag()));
  if (codec == VideoCodec::h264) wanted.push_back("profile=High");
  std::string missing;
  for (const std::string& line : wanted)
    if (facts.find(line + "\n") == std::string::npos)
      missing += (missing.empty() ? "" : ", ") + line;
  return missing.empty() ? "" : fmt::format("the movie lacks {} (it has: {})", missing, facts);
}

// Our export, in a child process.
void OurExport(benchmark::State& state, Contest contest) {
  const bench::GeneratedPhotoFolder& photos = contest.folder();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const fixtures::ScratchFolder out;
  const fs::path movie = out / movieName("ours", contest.codec);
  const fs::path result = out / "result.txt";
  const fs::path log = out / "log.txt";
  bench::ProcessRun run;
  for (auto _ : state) {
    run = bench::runChildBenchmark(childBenchmark,
                                   {{jobVariable, std::string(jobName(contest.job))},
                                    {photosVariable, photos.path().string()},
                                    {movieVariable, movie.string()},
                                    {resultVariable, result.string()},
                                    {codecVariable, std::string(rawValue(contest.codec))},
                                    {countVariable, std::to_string(contest.photoCount())}},
                                   out / "figures.txt", log);
    if (!run.succeeded) return state.SkipWithError("the export in the child process failed");
    state.SetIterationTime(run.seconds);
  }
  double exportSeconds = 0;
  if (!(std::ifstream(result) >> exportSeconds))
    return state.SkipWithError("the child process ran no export");
  const std::int64_t frames = framesIn(movie);
  if (frames != contest.frameCount())
    return state.SkipWithError(
        fmt::format("the movie has {} frames instead of {}", frames, contest.frameCount()).c_str());
  if (const std::string misread = misreadFacts(movie, contest.codec); !misread.empty())
    return state.SkipWithError(misread.c_str());
  const std::string key = fmt::format("{}/ours", contest.key());
  report(state, key, run, frames);
  if (contest.job == Job::timelapse) {
    std::string failure;
    const auto fidelity = fidelityOf(contest, movie, failure);
    if (!fidelity) return state.SkipWithError(failure.c_str());
    results()[key].fidelity = fidelity;
    state.counters["psnr"] = fidelity->psnr;
    state.counters["ssim"] = fidelity->ssim;
    state.counters["least_frame_psnr"] = fidelity->leastFramePSNR;
  }
  // The export alone, without starting the process and its libraries.
  state.counters["export_seconds"] = exportSeconds;
}

// The frames the encoder-alone runs encode, rendered and converted exactly as our export
// would hand them over. A timelapse's are its real frames, all of them. A slideshow's are its
// first clip's 90 frames, played forwards and backwards in turn for as many frames as the
// slideshow has (`preparedFrameAt`): the same kind of motion without holding 1,800 frames in
// memory. The frames last made are kept for the next contender of the same job and codec.
const std::vector<ffmpeg::Frame>* preparedFrames(Contest contest, std::string& failure) {
  static std::optional<std::pair<std::string, std::vector<ffmpeg::Frame>>> kept;
  if (kept && kept->first == contest.key()) return &kept->second;
  kept.reset();
  const bench::GeneratedPhotoFolder& photos = contest.folder();
  if (!photos.ready()) {
    failure = "the photos could not be written";
    return nullptr;
  }
  const Project project = projectOf(contest, photos.path());
  const fixtures::ScratchFolder out;
  auto probeMuxer = MovieMuxer::create(out / movieName("probe", contest.codec),
                                       std::string(rawValue(containerOf(contest.codec))));
  if (!probeMuxer) {
    failure = "no muxer";
    return nullptr;
  }
  auto probeTrack = addVideoTrack(*probeMuxer, movieSettings(contest.codec),
                                  {outputWidth, outputHeight}, FrameRate(30, 1));
  if (!probeTrack) {
    failure = "no encoder";
    return nullptr;
  }
  const int count = contest.job == Job::timelapse ? contest.timelapsePhotos : slideFrames;
  const ExportRenderChain chain;
  const RenderPlan plan(project);
  // Rendered on every processor; each frame converted by a converter of its own, so that
  // only the YUV frames are held.
  const AVPixelFormat format = probeTrack->encoder.pixelFormat();
  std::vector<ffmpeg::Frame> prepared(static_cast<std::size_t>(count));
  std::atomic<bool> converted{true};
  boundedParallelFor(prepared.size(), std::thread::hardware_concurrency(), [&](std::size_t i) {
    const PixelImage image =
        chain.renderer()->image(static_cast<std::int64_t>(i), plan, outputWidth, outputHeight);
    auto converter = YUVConverter::make(outputWidth, outputHeight, format);
    if (!converter) {
      converted = false;
      return;
    }
    auto frame = converter->convert({image.data(), image.stride(), image.width(), image.height()});
    if (frame)
      prepared[i] = std::move(*frame);
    else
      converted = false;
  });
  if (!converted) {
    failure = "the conversion failed";
    return nullptr;
  }
  kept.emplace(contest.key(), std::move(prepared));
  return &kept->second;
}

// Frame `i` of the movie the prepared frames stand for.
const AVFrame& preparedFrameAt(const std::vector<ffmpeg::Frame>& prepared, std::int64_t i) {
  const auto n = static_cast<std::int64_t>(prepared.size());
  if (n == 1) return *prepared.front();
  const std::int64_t period = 2 * (n - 1);
  const std::int64_t phase = i % period;
  return *prepared[static_cast<std::size_t>(phase < n ? phase : period - phase)];
}

// Writes the first `count` frames of the movie the prepared frames stand for into `file`,
// raw, one after another in the encoder's own layout.
bool writeRawFrames(const std::vector<ffmpeg::Frame>& prepared, std::int64_t count,
                    const fs::path& file) {
  const AVPixelFormat format = static_cast<AVPixelFormat>(prepared.front()->format);
  const int bytes = av_image_get_buffer_size(format, outputWidth, outputHeight, 1);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes));
  std::ofstream out(file, std::ios::binary);
  for (std::int64_t i = 0; i < count; ++i) {
    const AVFrame& frame = preparedFrameAt(prepared, i);
    av_image_copy_to_buffer(buffer.data(), bytes, frame.data, frame.linesize, format, outputWidth,
                            outputHeight, 1);
    out.write(reinterpret_cast<const char*>(buffer.data()), bytes);
  }
  return static_cast<bool>(out);
}

// The FFmpeg input options that read the frames `writeRawFrames` wrote into `file`.
std::vector<std::string> rawFramesInput(AVPixelFormat format, const fs::path& file) {
  return {"-f",          "rawvideo",
          "-pix_fmt",    av_get_pix_fmt_name(format),
          "-video_size", fmt::format("{}x{}", outputWidth, outputHeight),
          "-framerate",  "30",
          "-i",          file.string()};
}

std::optional<PictureFidelity> fidelityOf(Contest contest, const fs::path& movie,
                                          std::string& failure) {
  const std::vector<ffmpeg::Frame>* prepared = preparedFrames(contest, failure);
  if (prepared == nullptr) return std::nullopt;
  const fixtures::ScratchFolder out;
  const fs::path raw = out / "frames.yuv";
  if (!writeRawFrames(*prepared, contest.frameCount(), raw)) {
    failure = "the rendered frames could not be written";
    return std::nullopt;
  }
  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-loglevel",
                                      "info",   "-i",       movie.string()};
  for (std::string& part :
       rawFramesInput(static_cast<AVPixelFormat>(prepared->front()->format), raw))
    command.push_back(std::move(part));
  command.insert(command.end(),
                 {"-lavfi", "[0:v]split[m0][m1];[1:v]split[r0][r1];[m0][r0]psnr[p];[m1][r1]ssim[s]",
                  "-map", "[p]", "-f", "null", "-", "-map", "[s]", "-f", "null", "-"});
  const fs::path log = out / "log.txt";
  if (!bench::runMeasured(command, out / "figures.txt", {}, log.string()).succeeded) {
    failure = "ffmpeg could not compare the movie with its frames";
    return std::nullopt;
  }
  const std::string text = readWholeFile(log).value_or("");
  const auto psnr = figureAfter(text, "average:", "PSNR y:");
  const auto ssim = figureAfter(text, "All:", "SSIM Y:");
  const auto least = figureAfter(text, "min:", "PSNR y:");
  if (!psnr || !ssim || !least) {
    failure = "ffmpeg's comparison gave no figures";
    return std::nullopt;
  }
  return PictureFidelity{*psnr, *ssim, *least};
}

// Feeds the encoder, through the muxer into a file, the prepared frames; only encoding and
// writing are timed.
void EncoderAlone(benchmark::State& state, Contest contest) {
  // The encoder introduces itself at the library's default level; the exports' children
  // write theirs into their logs.
  av_log_set_level(AV_LOG_ERROR);
  const ExportSettings settings = movieSettings(contest.codec);
  const fixtures::ScratchFolder out;
  const PixelSize size{outputWidth, outputHeight};
  const FrameRate rate(30, 1);
  std::string failure;
  const std::vector<ffmpeg::Frame>* prepared = preparedFrames(contest, failure);
  if (prepared == nullptr) return state.SkipWithError(failure.c_str());
  const std::int64_t total = contest.frameCount();
  const auto frameAt = [&](std::int64_t i) -> const AVFrame& {
    return preparedFrameAt(*prepared, i);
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
    auto muxer = MovieMuxer::create(out / movieName("encoder", contest.codec),
                                    std::string(rawValue(containerOf(contest.codec))));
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
  report(state, fmt::format("{}/encoder", contest.key()), run, total);
}

// What our encoder is given for the benchmarks' 1080p30 movies at `bitRate`, as far as its
// library options depend on it.
VideoEncoderSettings encoderSettings(std::int64_t bitRate) {
  VideoEncoderSettings encoder;
  encoder.width = outputWidth;
  encoder.height = outputHeight;
  encoder.frameRate = FrameRate(30, 1);
  encoder.bitRate = bitRate;
  return encoder;
}

// The libx264 options our encoder runs with: libx264's default preset (our encoder names
// none) with our encoder's own threads and library options over it, High profile, the
// export's average bit rate and key frames at most 2 seconds apart.
std::vector<std::string> x264Options(std::int64_t bitRate = exportBitRate()) {
  return {"-c:v",         "libx264",
          "-preset",      "medium",
          "-profile:v",   "high",
          "-b:v",         std::to_string(bitRate),
          "-g",           std::to_string(MovieTiming::keyframeInterval(FrameRate(30, 1))),
          "-pix_fmt",     "yuv420p",
          "-threads",     std::to_string(h264Threads()),
          "-x264-params", h264Parameters(encoderSettings(bitRate)),
          "-an"};
}

// The options our encoder runs HEVC and ProRes with, all tags included: for HEVC the
// library's default preset (our encoder sets none), Main profile, the export's average bit
// rate, key frames at most 2 seconds apart and the thread pool and frame threads our encoder
// sizes to this machine; for ProRes the profile and our encoder's frame threads.
std::vector<std::string> codecOptions(VideoCodec codec) {
  const std::vector<std::string> colour = {"-color_primaries", "bt709", "-color_trc",   "bt709",
                                           "-colorspace",      "bt709", "-color_range", "tv"};
  std::vector<std::string> options;
  if (codec == VideoCodec::hevc) {
    const int keys = MovieTiming::keyframeInterval(FrameRate(30, 1));
    options = {
        "-c:v",         "libx265",
        "-preset",      "medium",
        "-profile:v",   "main",
        "-b:v",         std::to_string(exportBitRate(codec)),
        "-g",           std::to_string(keys),
        "-x265-params", fmt::format("keyint={}:{}:log-level=error", keys, hevcThreadParameters()),
        "-tag:v",       "hvc1"};
  } else {
    options = {"-c:v",         "prores_ks",
               "-profile:v",   codec == VideoCodec::proRes422 ? "standard" : "4444",
               "-threads",     std::to_string(proResThreads()),
               "-thread_type", "frame"};
  }
  options.insert(options.end(), colour.begin(), colour.end());
  // Our muxer writes the index first, which takes a second pass over the file.
  options.insert(options.end(), {"-movflags", "+faststart", "-an"});
  return options;
}

// Runs another program's command as the benchmark's iteration and reports it as `name`,
// after checking its movie has the frames it should.
void runContender(benchmark::State& state, const std::vector<std::string>& command,
                  const fixtures::ScratchFolder& out, const fs::path& movie,
                  std::int64_t expectedFrames, const std::string& name) {
  const std::string& program = command.front();
  bench::ProcessRun run;
  for (auto _ : state) {
    run = bench::runMeasured(command, out / "figures.txt", {}, (out / "log.txt").string());
    if (!run.succeeded) return state.SkipWithError(fmt::format("{} failed", program).c_str());
    state.SetIterationTime(run.seconds);
  }
  const std::int64_t frames = framesIn(movie);
  if (frames != expectedFrames)
    return state.SkipWithError(fmt::format("{}'s movie has {} frames", program, frames).c_str());
  report(state, name, run, frames);
}

// Runs one FFmpeg command, with the options that give it our encoder's settings, as a contender.
void runFFmpeg(benchmark::State& state, std::vector<std::string> command,
               const fixtures::ScratchFolder& out, const fs::path& movie,
               std::int64_t expectedFrames, const std::string& name,
               VideoCodec codec = VideoCodec::h264) {
  for (std::string& option : codec == VideoCodec::h264 ? x264Options() : codecOptions(codec))
    command.push_back(std::move(option));
  command.push_back(movie.string());
  runContender(state, command, out, movie, expectedFrames, name);
}

// The timelapse the way it is done on the command line: the numbered photos as an image
// sequence, fitted into 1080p with bars (as our export fits them), encoded.
void FFmpegTimelapse(benchmark::State& state, Contest contest) {
  if (!installed("ffmpeg")) return state.SkipWithError("ffmpeg is not installed");
  const bench::GeneratedPhotoFolder& photos = contest.folder();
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
      "-frames:v",
      std::to_string(contest.frameCount()),
      "-vf",
      fmt::format("scale={0}:{1}:force_original_aspect_ratio=decrease,"
                  "pad={0}:{1}:(ow-iw)/2:(oh-ih)/2,setsar=1",
                  outputWidth, outputHeight)};
  runFFmpeg(state, std::move(command), out, movie, contest.frameCount(),
            fmt::format("{}/ffmpeg", contest.key()));
}

// The timelapse as the MLT engine's command line makes it: the numbered photos as an image
// sequence of one frame each in a 1080p30 profile (fitted with bars, like ours), rendered on
// one thread per core without dropping frames, encoded by libx264 with our encoder's bit
// rate, key frames, threads and options.
void MeltTimelapse(benchmark::State& state, Contest contest) {
  if (!installed("melt")) return state.SkipWithError("melt is not installed");
  const bench::GeneratedPhotoFolder& photos = contest.folder();
  if (!photos.ready()) return state.SkipWithError("the photos could not be written");
  const fixtures::ScratchFolder out;
  const fs::path movie = out / "melt.mp4";
  const std::vector<std::string> command = {
      "melt",
      "-quiet",
      "-profile",
      "atsc_1080p_30",
      (photos.path() / "%03d.jpg").string(),
      "begin=0",
      "ttl=1",
      fmt::format("out={}", contest.frameCount() - 1),
      "-consumer",
      "avformat:" + movie.string(),
      "vcodec=libx264",
      fmt::format("vb={}", exportBitRate()),
      fmt::format("g={}", MovieTiming::keyframeInterval(FrameRate(30, 1))),
      fmt::format("threads={}", h264Threads()),
      "x264-params=" + h264Parameters(encoderSettings(exportBitRate())),
      fmt::format("real_time=-{}", std::max(1u, std::thread::hardware_concurrency())),
      "an=1"};
  runContender(state, command, out, movie, contest.frameCount(),
               fmt::format("{}/melt", contest.key()));
}

// The slideshow as a filter graph: each photo cropped to 16:9 and scaled up before zoompan
// (so its integer crop steps jitter less), zooming or panning like our presets, each joined
// to the next by a half-second xfade. Every slide but the last lasts its 3 seconds plus the
// dissolve, so the movie has the same frame count as ours.
void FFmpegSlideshow(benchmark::State& state) {
  if (!installed("ffmpeg")) return state.SkipWithError("ffmpeg is not installed");
  const bench::GeneratedPhotoFolder& photos = photoFolder(slideshowPhotos);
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

// The FFmpeg command line encoding the prepared frames with the same encoder settings as
// ours: one period of them (forwards and backwards) written raw in the encoder's own layout,
// read in a loop for as many frames as the slideshow has. Writing them is not timed; reading
// them back comes from the page cache.
void FFmpegReadyFrames(benchmark::State& state, Contest contest) {
  if (!installed("ffmpeg")) return state.SkipWithError("ffmpeg is not installed");
  std::string failure;
  const std::vector<ffmpeg::Frame>* prepared = preparedFrames(contest, failure);
  if (prepared == nullptr) return state.SkipWithError(failure.c_str());
  const fixtures::ScratchFolder out;
  const fs::path raw = out / "frames.yuv";
  const AVPixelFormat format = static_cast<AVPixelFormat>(prepared->front()->format);
  const auto n = static_cast<std::int64_t>(prepared->size());
  if (!writeRawFrames(*prepared, std::max<std::int64_t>(1, 2 * (n - 1)), raw))
    return state.SkipWithError("the raw frames could not be written");
  const fs::path movie = out / movieName("ffmpeg", contest.codec);
  const std::int64_t frames = contest.frameCount();
  std::vector<std::string> command = {"ffmpeg", "-nostdin",     "-y", "-loglevel",
                                      "error",  "-stream_loop", "-1"};
  for (std::string& part : rawFramesInput(format, raw)) command.push_back(std::move(part));
  command.insert(command.end(), {"-frames:v", std::to_string(frames)});
  runFFmpeg(state, std::move(command), out, movie, frames, fmt::format("{}/ffmpeg", contest.key()),
            contest.codec);
}

// What each of libx264's settings buys on the timelapse's real frames, at the bit rate of
// each quality: the FFmpeg command line encodes the 240 prepared frames (read raw, in the
// encoder's own layout) with our encoder's settings plus one change, and libx264 measures PSNR
// and SSIM against those very frames. The variants take turns, in a new order each round
// (QUORVALE_BENCH_X264_ROUNDS, 1 unless set); times are the least of the rounds, as ratios
// against our encoder's settings unchanged at the same quality, so the load of a shared machine
// shows in all alike. A setting's cost is the processor time of a one-thread encode of the
// first frames: what it costs when every core is busy (an export's case), and much steadier
// on a loaded machine than the time of an encode on every thread, which also shows what the
// setting does to the encoder's parallelism.
// QUORVALE_BENCH_X264_QUALITIES names the qualities ("low,medium,high"; high unless set);
// QUORVALE_BENCH_X264_ONLY keeps only the variants it names ("trellis=0,subme=7").
void X264Settings(benchmark::State& state) {
  if (!installed("ffmpeg")) return state.SkipWithError("ffmpeg is not installed");
  std::string failure;
  const Contest contest{Job::timelapse, VideoCodec::h264, settingsPhotos};
  const std::vector<ffmpeg::Frame>* prepared = preparedFrames(contest, failure);
  if (prepared == nullptr) return state.SkipWithError(failure.c_str());
  const fixtures::ScratchFolder out;
  const fs::path raw = out / "frames.yuv";
  const auto count = static_cast<std::int64_t>(prepared->size());
  if (!writeRawFrames(*prepared, count, raw))
    return state.SkipWithError("the raw frames could not be written");
  const AVPixelFormat format = static_cast<AVPixelFormat>(prepared->front()->format);

  int rounds = 1;
  if (const char* text = std::getenv("QUORVALE_BENCH_X264_ROUNDS"))
    rounds = std::clamp(std::atoi(text), 1, 10);
  const std::string wanted = [] {
    const char* text = std::getenv("QUORVALE_BENCH_X264_QUALITIES");
    return std::string(text != nullptr && *text != '\0' ? text : "high");
  }();
  std::vector<std::pair<std::string, ExportQuality>> qualities;
  for (const auto& [name, quality] :
       {std::pair{"low", ExportQuality::low()}, std::pair{"medium", ExportQuality::medium()},
        std::pair{"high", ExportQuality::high()}})
    if (wanted.find(name) != std::string::npos) qualities.emplace_back(name, quality);

  // Each variant's options go after our encoder's own, so they win. The first is ours as it is;
  // "preset" is what the default preset alone would use (ours below the high quality's rate).
  const int cores = std::max(h264Threads(), 1);
  const std::vector<std::pair<std::string, std::string>> allVariants = {
      {"ours", ""},
      {"trellis=0", "trellis=0"},
      {"trellis=2", "trellis=2"},
      {"subme=7", "subme=7"},
      {"subme=5", "subme=5"},
      {"me=dia", "me=dia"},
      {"me=umh", "me=umh"},
      {"me=dia+subme=5", "me=dia:subme=5"},
      {"ref=3", "ref=3"},
      {"ref=1", "ref=1"},
      {"preset", "subme=7:ref=3"},
      {"bframes=2", "bframes=2"},
      {"b-adapt=0", "b-adapt=0"},
      {"b-adapt=2", "b-adapt=2"},
      {"psy=0", "psy=0"},
      {"rc-lookahead=10", "rc-lookahead=10"},
      {"rc-lookahead=40", "rc-lookahead=40"},
      {"sync-lookahead=0", "sync-lookahead=0"},
      {"lookahead-threads=1", "lookahead-threads=1"},
      {"lookahead-threads=4", "lookahead-threads=4"},
      {"threads=1.5/core", fmt::format("threads={}", cores * 3 / 2)},
      {"threads=2/core", fmt::format("threads={}", cores * 2)},
  };
  std::vector<std::pair<std::string, std::string>> variants;
  const std::string only = [] {
    const char* text = std::getenv("QUORVALE_BENCH_X264_ONLY");
    return text != nullptr ? fmt::format(",{},", text) : std::string();
  }();
  for (const auto& variant : allVariants)
    if (variant.first == "ours" || only.empty() ||
        only.find(fmt::format(",{},", variant.first)) != std::string::npos)
      variants.push_back(variant);

  struct Figures {
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    std::vector<double> oneThreadSeconds;
    double peakMiB = 0;
    double psnr = 0;
    double ssim = 0;
    double kilobits = 0;
  };
  std::map<std::pair<std::string, std::string>, Figures> figures;
  // One encode of the variant: on every thread, or on one thread over the first frames only
  // (`costFrames`), whose processor time is the setting's cost on a machine whose other work
  // keeps every core busy.
  const int costFrames = static_cast<int>(std::min<std::int64_t>(count, 30));
  const auto encode = [&](const std::string& params, std::int64_t bitRate, bool oneThread) {
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-y", "-loglevel", "info"};
    for (std::string& part : rawFramesInput(format, raw)) command.push_back(std::move(part));
    if (oneThread) command.insert(command.end(), {"-frames:v", std::to_string(costFrames)});
    std::vector<std::string> options = x264Options(bitRate);
    for (std::size_t i = 0; i + 1 < options.size(); ++i) {
      if (options[i] == "-threads" && oneThread) options[i + 1] = "1";
      if (options[i] == "-x264-params") {
        options[i + 1] += (params.empty() ? "" : ":" + params) + ":psnr=1:ssim=1";
        if (oneThread) options[i + 1] += ":threads=1:lookahead-threads=1";
      }
    }
    command.insert(command.end(), options.begin(), options.end());
    command.push_back((out / "x264.mp4").string());
    return bench::runMeasured(command, out / "figures.txt", {}, (out / "log.txt").string());
  };
  const std::size_t n = variants.size();
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      for (const auto& [name, quality] : qualities) {
        const std::int64_t bitRate =
            MovieTiming::averageBitRate(VideoCodec::h264, quality, outputWidth, outputHeight,
                                        FrameRate(30, 1))
                .value_or(0);
        for (std::size_t k = 0; k < n; ++k) {
          const auto& [variant, params] = variants[(k + static_cast<std::size_t>(round)) % n];
          Figures& f = figures[{name, variant}];
          const bench::ProcessRun one = encode(params, bitRate, true);
          if (!one.succeeded) return state.SkipWithError("ffmpeg failed");
          f.oneThreadSeconds.push_back(one.cpuSeconds);
          const bench::ProcessRun run = encode(params, bitRate, false);
          if (!run.succeeded) return state.SkipWithError("ffmpeg failed");
          const std::string log = readWholeFile(out / "log.txt").value_or("");
          f.seconds.push_back(run.seconds);
          f.cpuSeconds.push_back(run.cpuSeconds);
          f.peakMiB = std::max(f.peakMiB, run.peakMiB);
          f.psnr = figureAfter(log, "Global:").value_or(0);
          f.ssim = figureAfter(log, "SSIM Mean Y:").value_or(0);
          f.kilobits = figureAfter(log, "kb/s:").value_or(0);
        }
      }
    }
  }
  // The least of the rounds: the run that other work on the machine disturbed least.
  const auto least = [](const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
  };
  std::fprintf(
      stderr,
      "libx264 settings on the timelapse's %lld frames, %d round(s) (load average %.1f);\n"
      "cost: processor time on one thread over %d frames; time and cpu: all threads, "
      "all frames; each against ours:\n"
      "  %-6s %-22s %6s %6s %6s %7s %9s %8s %9s %8s %7s %7s\n",
      static_cast<long long>(count), rounds,
      [] {
        double load = 0;
        std::ifstream("/proc/loadavg") >> load;
        return load;
      }(),
      costFrames, "", "variant", "cost", "time", "cpu", "wall s", "PSNR dB", "dPSNR", "SSIM",
      "dSSIM", "kb/s", "MiB");
  for (const auto& [name, quality] : qualities) {
    const Figures& reference = figures[{name, "ours"}];
    for (const auto& [variant, params] : variants) {
      const Figures& f = figures[{name, variant}];
      const double cost = least(f.oneThreadSeconds) / least(reference.oneThreadSeconds);
      const double time = least(f.seconds) / least(reference.seconds);
      const double cpu = least(f.cpuSeconds) / least(reference.cpuSeconds);
      std::fprintf(stderr,
                   "  %-6s %-22s %6.3f %6.3f %6.3f %7.2f %9.3f %+8.3f %9.5f %+8.5f %7.0f %7.0f\n",
                   name.c_str(), variant.c_str(), cost, time, cpu, least(f.seconds), f.psnr,
                   f.psnr - reference.psnr, f.ssim, f.ssim - reference.ssim, f.kilobits, f.peakMiB);
      state.counters[fmt::format("{}_{}_cost", name, variant)] = cost;
      state.counters[fmt::format("{}_{}_time", name, variant)] = time;
      state.counters[fmt::format("{}_{}_psnr", name, variant)] = f.psnr;
      state.counters[fmt::format("{}_{}_ssim", name, variant)] = f.ssim;
    }
  }
}

// The ratios of one export against its targets, once all its contenders have run.
void printTargets(Contest contest) {
  const Job job = contest.job;
  const auto& table = results();
  const auto find = [&](std::string_view who) -> std::optional<Measured> {
    const auto at = table.find(fmt::format("{}/{}", contest.key(), who));
    if (at == table.end()) return std::nullopt;
    return at->second;
  };
  const auto ours = find("ours");
  if (!ours) return;
  const auto line = [](std::string_view what, double value, std::string_view relation,
                       double target) {
    const bool met = relation == "<="   ? value <= target
                     : relation == ">=" ? value >= target
                                        : value < target;
    std::fprintf(stderr, "  %-44s %8.3f  target %s %.3f  %s\n", std::string(what).c_str(), value,
                 std::string(relation).c_str(), target, met ? "met" : "MISSED");
  };
  if (job == Job::master) {
    std::fprintf(stderr, "%s slideshow export (%d frames):\n",
                 std::string(rawValue(contest.codec)).c_str(),
                 static_cast<int>(contest.frameCount()));
    const auto encoder = find("encoder");
    const auto ffmpeg = find("ffmpeg");
    if (encoder) line("time / encoder alone", ours->seconds / encoder->seconds, "<=", 1.15);
    if (ffmpeg) line("time / FFmpeg command line", ours->seconds / ffmpeg->seconds, "<=", 1.15);
    // On a machine that other work keeps busy the times follow its load; the processor time
    // each spent does much less so.
    const auto cpu = [&](std::string_view what, const std::optional<Measured>& other) {
      if (other && other->cpuSeconds > 0 && ours->cpuSeconds > 0)
        std::fprintf(stderr, "  %-44s %8.3f\n", std::string(what).c_str(),
                     ours->cpuSeconds / other->cpuSeconds);
    };
    cpu("processor time / encoder alone's", encoder);
    cpu("processor time / FFmpeg command line's", ffmpeg);
    std::fprintf(stderr, "  %-44s %8.1f  FFmpeg's %.1f\n", "peak memory (MiB)", ours->peakMiB,
                 ffmpeg ? ffmpeg->peakMiB : 0.0);
    return;
  }
  if (job == Job::timelapse) {
    std::fprintf(stderr, "timelapse export of %d photos:\n", contest.timelapsePhotos);
    if (const auto encoder = find("encoder"))
      line("time / encoder alone", ours->seconds / encoder->seconds, "<=", 1.25);
    const auto ffmpeg = find("ffmpeg");
    if (ffmpeg) line("FFmpeg command line's time / ours", ffmpeg->seconds / ours->seconds, ">=", 7);
    if (const auto melt = find("melt"))
      line("melt's time / ours", melt->seconds / ours->seconds, ">=", 10);
    // Thirteen of fifteen cores, on whatever number this machine has.
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    line(fmt::format("cores busy on average (of {:.0f})", cores), ours->cpuSeconds / ours->seconds,
         ">=", 13.0 / 15.0 * cores);
    if (ffmpeg && ffmpeg->peakMiB > 0)
      line("peak memory / FFmpeg's", ours->peakMiB / ffmpeg->peakMiB, "<=", 1.26);
    if (ours->fidelity)
      std::fprintf(stderr, "  %-44s %8.3f dB, SSIM %.5f, least of a frame %.3f dB\n",
                   "picture against its rendered frames: PSNR", ours->fidelity->psnr,
                   ours->fidelity->ssim, ours->fidelity->leastFramePSNR);
  } else {
    std::fprintf(stderr, "%s export:\n", std::string(jobName(job)).c_str());
    if (const auto encoder = find("encoder"))
      line("time / encoder alone", ours->seconds / encoder->seconds, "<=", 1.1);
    if (const auto ffmpeg = find("ffmpeg"))
      line(fmt::format("peak memory / FFmpeg's ({} photos)", ffmpegSlideCount()),
           ours->peakMiB / ffmpeg->peakMiB, "<=", 1.0 / 3.0);
  }
  line("peak memory (MiB)", ours->peakMiB, "<", 700.0);
}

void Export(benchmark::State& state, Contest contest) {
  OurExport(state, contest);
  printTargets(contest);
}

void registerAll() {
  const auto add = [](const std::string& name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  // Each count's contenders one after another, ours last: its targets are printed then.
  for (const int photos : timelapseCounts) {
    const Contest contest{Job::timelapse, VideoCodec::h264, photos};
    const std::string family = fmt::format("ExportTimelapse/{}photos", photos);
    add(family + "/encoderAlone",
        [contest](benchmark::State& state) { EncoderAlone(state, contest); });
    add(family + "/ffmpegCLI",
        [contest](benchmark::State& state) { FFmpegTimelapse(state, contest); });
    add(family + "/melt", [contest](benchmark::State& state) { MeltTimelapse(state, contest); });
    add(family + "/ours", [contest](benchmark::State& state) { Export(state, contest); });
  }
  const Contest slideshow{Job::slideshow, VideoCodec::h264};
  add("ExportSlideshow/encoderAlone",
      [slideshow](benchmark::State& state) { EncoderAlone(state, slideshow); });
  add("ExportSlideshow/ffmpegCLI", FFmpegSlideshow);
  add("ExportSlideshow/ours", [slideshow](benchmark::State& state) { Export(state, slideshow); });
  add("ExportTimelapse/x264Settings", X264Settings);
  const std::pair<VideoCodec, const char*> codecs[] = {{VideoCodec::hevc, "HEVC"},
                                                       {VideoCodec::proRes422, "ProRes422"},
                                                       {VideoCodec::proRes4444, "ProRes4444"}};
  for (const auto& [codec, name] : codecs) {
    const Contest contest{Job::master, codec};
    const std::string family = fmt::format("Export{}", name);
    add(family + "/encoderAlone",
        [contest](benchmark::State& state) { EncoderAlone(state, contest); });
    add(family + "/ffmpegCLI",
        [contest](benchmark::State& state) { FFmpegReadyFrames(state, contest); });
    add(family + "/ours", [contest](benchmark::State& state) { Export(state, contest); });
  }
}

// The comparisons run in the parent only; a child runs its one job.
const bool parentRegistered = [] {
  if (childRegistered) return false;
  registerAll();
  return true;
}();

}  // namespace
