/*
 * Works out the size, length, bit rates and warnings of an export by arithmetic on the project and
 * its settings. `estimate` first fixes the output size and the timeline's length and pushes the
 * warnings about the timeline and its photos. It then hands the half-filled result to the GIF or
 * the movie branch, which reads that size and adds its own figures and warnings. Warnings stay in
 * the order they are pushed, and that order is part of what equality compares.
 */
#include "core/export/export_estimator.hpp"

#include <algorithm>

#include "core/base/numeric.hpp"
#include "core/export/export_frame_count.hpp"
#include "core/export/gif_plan.hpp"

namespace quorvale::ExportEstimator {

namespace {

// `custom` shares the 0.2 of `high`, but `videoBitsPerSecond` returns before asking for it when
// the quality carries a rate of its own.
double bitsPerPixel(ExportQuality::Kind kind) {
  switch (kind) {
    case ExportQuality::Kind::low:
      return 0.05;
    case ExportQuality::Kind::medium:
      return 0.1;
    case ExportQuality::Kind::high:
    case ExportQuality::Kind::custom:
      break;
  }
  return 0.2;
}

// The photos on the timeline that can't be shown: offline, and in place but unreadable.
void warnOfUnshownMedia(ExportEstimate& e, const Project& project,
                        const std::unordered_set<Uuid>& missing,
                        const std::unordered_set<Uuid>& unreadable) {
  if (missing.empty()) return;
  // A set, so a photo shown by three clips counts once; a missing asset that no clip shows isn't
  // counted.
  std::unordered_set<Uuid> used;
  for (const Clip& clip : project.clips)
    if (missing.contains(clip.assetID)) used.insert(clip.assetID);
  // Counted among the used photos only, so the rest can't fall below zero. Three used photos, one
  // of them unreadable, give 2 offline and 1 unreadable.
  const auto damaged = static_cast<std::int64_t>(
      std::ranges::count_if(used, [&](const Uuid& id) { return unreadable.contains(id); }));
  const auto offline = static_cast<std::int64_t>(used.size()) - damaged;
  if (offline > 0) e.warnings.push_back(ExportWarning::offlineMedia(offline));
  if (damaged > 0) e.warnings.push_back(ExportWarning::unreadableMedia(damaged));
}

// The seconds of soundtrack the movie carries, or none.
std::optional<double> audioSeconds(const Project& project, const ExportSettings& settings,
                                   double timelineSeconds) {
  if (!settings.includeAudio || !project.soundtrack) return std::nullopt;
  const Soundtrack& soundtrack = *project.soundtrack;
  const double playable = soundtrack.durationSeconds - soundtrack.trimInSeconds;
  // A trim up to the end leaves nothing to play, looping or not: 5 s trimmed by 5 s is 0. Written
  // this way round, the test turns away a NaN as well. The volume isn't consulted, so a soundtrack
  // at volume 0 still takes up space.
  if (soundtrack.muted || !(playable > 0.0)) return std::nullopt;
  // A loop fills the whole timeline. Otherwise the shorter length counts: 9 s trimmed by 5 s gives
  // 4 s under a ten-second timeline.
  return soundtrack.loop ? timelineSeconds : std::min(timelineSeconds, playable);
}

// What a GIF's frames cost in the file. Every frame carries its own palette and headers; a
// frame drawn anew adds its pixels, about 0.6 bytes each once a photo is dithered and
// compressed, while a frame that repeats the one before stores a single unchanged pixel.
constexpr double gifBytesPerFrame = 800;
constexpr double gifBytesPerDrawnPixel = 0.6;

// Needs `e.outputSize` to be set already. The codec and the soundtrack play no part here.
void estimateGIF(ExportEstimate& e, const Project& project, const GIFOptions& gif,
                 double timelineSeconds) {
  const GIFPlan plan = GIFPlan::forProject(project, gif);
  const std::int64_t count = plan.frameCount();
  const std::int64_t drawn =
      plan.drawnFrameCount(TimelineIndex(project.clips), project.sequence, project.overlay);
  const double pixels = static_cast<double>(e.outputSize.pixelCount());
  const double bytes = count == 0 ? 0.0
                                  : static_cast<double>(count) * gifBytesPerFrame +
                                        static_cast<double>(drawn) * pixels * gifBytesPerDrawnPixel;
  if (count > largeGIFFrames) e.warnings.push_back(ExportWarning::largeGIF(count));

  e.estimatedBytes = truncatedToInt64(bytes);
  // An empty timeline lasts 0 seconds, and dividing by that would give no finite rate.
  e.videoBitsPerSecond =
      timelineSeconds > 0.0 ? static_cast<double>(e.estimatedBytes) * 8.0 / timelineSeconds : 0.0;
  e.durationSeconds = plan.durationSeconds();
  e.gifFrameRate = plan.effectiveFrameRate();
  e.audioBitsPerSecond = 0.0;
  e.includesAudio = false;
}

void estimateMovie(ExportEstimate& e, const Project& project, const ExportSettings& settings,
                   std::int64_t frames, double timelineSeconds) {
  // Only a warning: the figures are still worked out for the chosen codec.
  if (!settings.containerSupportsCodec())
    e.warnings.push_back(ExportWarning::codecNeedsQuickTime(settings.codec));

  const PixelSize size = e.outputSize;
  // Either limit can be passed alone: 4098 × 2304 is too wide, while 4000 × 2400 fits both sides
  // but has 9,600,000 pixels against 9,437,184. The size tested is the scaled one.
  if (settings.codec == VideoCodec::h264 &&
      (size.width > h264MaximumSide || size.height > h264MaximumSide ||
       size.pixelCount() > h264MaximumPixels))
    e.warnings.push_back(ExportWarning::h264SizeTooLarge(size));

  const double video = videoBitsPerSecond(settings.codec, settings.quality, size.width, size.height,
                                          project.sequence.frameRate);
  const std::optional<double> audio = audioSeconds(project, settings, timelineSeconds);
  const double audioRate = audio ? audioBitsPerSecond(settings.codec) : 0.0;
  const double seconds = audio.value_or(0.0);

  // Bits to bytes, plus half a percent for the container; then the movie's header. A custom
  // rate made in code may be negative, yet the sheet shows a size: the streams count as none.
  const double bytes = (seconds * audioRate + timelineSeconds * video) * 0.125 * 1.005;
  // The clamp comes before the header is added, so a negative rate ends at 4,096 bytes. The sum
  // saturates because the truncated figure may already be the largest 64-bit value.
  e.estimatedBytes =
      frames == 0 ? 0 : saturatingAdd(std::max<std::int64_t>(truncatedToInt64(bytes), 0), 4096);
  e.durationSeconds = timelineSeconds;
  e.videoBitsPerSecond = video;
  e.audioBitsPerSecond = audioRate;
  e.includesAudio = audio.has_value();
  e.gifFrameRate = std::nullopt;
}

}  // namespace

double videoBitsPerSecond(VideoCodec codec, const ExportQuality& quality, std::int64_t width,
                          std::int64_t height, const FrameRate& rate) {
  const double fps = rate.fps();
  const double pixels = static_cast<double>(saturatingMul(width, height));
  switch (codec) {
    case VideoCodec::h264:
    case VideoCodec::hevc: {
      // A custom rate holds whatever the frame size and frame rate, and its sign isn't checked
      // here.
      if (const auto custom = quality.megabitsPerSecond()) return *custom * 1'000'000.0;
      // HEVC at medium quality, 1920 × 1080 and 30 fps: 62,208,000 pixels a second × 0.1 × 0.6 =
      // 3,732,480 bits per second.
      const double factor = codec == VideoCodec::h264 ? 1.0 : 0.6;
      return fps * pixels * bitsPerPixel(quality.kind()) * factor;
    }
    case VideoCodec::proRes422:
      return fps * pixels * 2.37;
    case VideoCodec::proRes4444:
      return fps * pixels * 5.31;
  }
  // Reached only by a value outside the enumerators. Without a default label, a compiler can warn
  // about a codec that has no case.
  return 0.0;
}

double audioBitsPerSecond(VideoCodec codec) {
  return usesBitRate(codec) ? 256'000.0 : 1'536'000.0;
}

ExportEstimate estimate(const Project& project, const ExportSettings& settings,
                        const std::unordered_set<Uuid>& missing,
                        const std::unordered_set<Uuid>& unreadable) {
  ExportEstimate e;
  // Set before the branches run, since both read it from `e`.
  e.outputSize = settings.outputSize(project.sequence.size());
  const FrameRate& rate = project.sequence.frameRate;
  const std::int64_t frames = project.totalFrames();  // saturates
  const double timelineSeconds = rate.secondsForFrames(frames);

  if (frames == 0) e.warnings.push_back(ExportWarning::emptyTimeline());
  warnOfUnshownMedia(e, project, missing, unreadable);

  if (settings.container == ExportContainer::gif) {
    estimateGIF(e, project, settings.gif, timelineSeconds);
  } else {
    estimateMovie(e, project, settings, frames, timelineSeconds);
  }
  // Neither branch sets this field.
  e.frameCount = exportFrameCount(project, settings);
  return e;
}

}  // namespace quorvale::ExportEstimator
