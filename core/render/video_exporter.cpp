/*
 * Exports a project as a movie file, or hands it to the GIF exporter from the setup.
 * `exportProject` checks the request, then has `writeMovie` write a staging file, which takes the
 * destination's place only once the movie is complete. In `writeMovie` each frame goes from the
 * frame source through the feed and the video encoder to the muxer, while an audio pump feeds the
 * soundtrack into the same muxer. Both streams must be added before the muxer starts, and both
 * must be finished before it is closed. Failures and cancellation travel back as values in the
 * `ExportOutcome`.
 */
#include "core/render/video_exporter.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/media/file_access.hpp"
#include "core/model/numeric.hpp"
#include "core/model/path_text.hpp"
#include "core/model/timeline_index.hpp"
#include "core/platform/audio_encoder.hpp"
#include "core/platform/movie_muxer.hpp"
#include "core/platform/video_encoder.hpp"
#include "core/platform/yuv_converter.hpp"
#include "core/render/audio_pump.hpp"
#include "core/render/export_staging_file.hpp"
#include "core/render/movie_audio_input.hpp"
#include "core/render/movie_frame_feed.hpp"
#include "core/render/movie_timing.hpp"

namespace quorvale {

namespace fs = std::filesystem;

namespace {

// A library's description as the sentence an export message ends with.
std::string sentence(std::string text, std::string_view fallback) {
  // The fallback is returned as it stands, so it has to be a full sentence already; a description
  // such as "disk full" becomes "disk full.".
  if (text.empty()) return std::string(fallback);
  if (text.back() != '.') text += '.';
  return text;
}

// Owns one FFmpeg parameter block for the length of a scope. The allocation can fail, so `value`
// must be checked for null before use; freeing a null block is harmless.
struct CodecParameters {
  AVCodecParameters* value = avcodec_parameters_alloc();
  CodecParameters() = default;
  CodecParameters(const CodecParameters&) = delete;
  CodecParameters& operator=(const CodecParameters&) = delete;
  ~CodecParameters() { avcodec_parameters_free(&value); }
};

// Keeps the desktop awake from construction to destruction.
class ActivityScope {
 public:
  // A null activity makes the whole scope do nothing. Otherwise the destructor pairs this `begin`
  // with one `end`, whichever way the export returns.
  explicit ActivityScope(ProcessActivity* activity) : activity_(activity) {
    if (activity_ != nullptr) activity_->begin(VideoExporter::activityReason);
  }
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;
  ~ActivityScope() {
    if (activity_ != nullptr) activity_->end();
  }

 private:
  ProcessActivity* activity_;
};

// Takes `ExportCancelled` as well as `ExportError`, so a cancelled export returns along the same
// path as a failed one.
ExportOutcome failed(ExportFailure failure) {
  return std::unexpected(std::move(failure));
}
ExportOutcome writerFailed(std::string text) {
  return failed(ExportError::writerFailed(std::move(text)));
}

// Gives 0 when the size can't be read, so a finished export doesn't fail over it; sizes beyond the
// signed range are clamped.
std::int64_t fileSizeOf(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return 0;
  if (size > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max()))
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(size);
}

// Holds mostly references and views, so it must not outlive the arguments of the `exportProject`
// call that fills it.
struct MovieJob {
  const Project& project;
  const ExportSettings& settings;
  const fs::path& file;
  std::string_view fileType;
  const FrameSourceMaker& makeFrames;
  const AudioMixBuilder::ReadCheck& canRead;
  const ExportProgressCallback& progress;
  std::stop_token stop;
};

// Writes the whole movie into `job.file`. Every failure leaves the file for the caller to
// discard with its staging folder.
ExportOutcome writeMovie(const MovieJob& job) {
  ExportProgressReporter reporter(job.progress);
  const Project& project = job.project;
  const TimelineIndex index(project.clips);
  const std::int64_t total = index.totalFrames();
  const PixelSize size = job.settings.outputSize(project.sequence.size());
  const FrameRate rate = project.sequence.frameRate;
  const VideoCodec codec = job.settings.codec;
  const auto rejected = [&] {
    return writerFailed(fmt::format("The encoder rejected {} at {}\u00D7{}.", title(codec),
                                    size.width, size.height));
  };

  auto muxer = MovieMuxer::create(job.file, job.fileType);
  if (!muxer) {
    return failed(ExportError::cannotCreateOutput(fmt::format(
        "{} (\u201C{}\u201D).", muxer.error().detail, lastPathComponent(job.file.native()))));
  }

  // The size is checked against `int` here because the encoder settings below narrow it with plain
  // casts.
  const std::optional<std::int32_t> timeScale = MovieTiming::timeScale(rate);
  if (!timeScale || size.width > std::numeric_limits<int>::max() ||
      size.height > std::numeric_limits<int>::max())
    return rejected();
  // A frame's length in units of 1/`timeScale` second. With a tick of 1001, frame 3 would start at
  // 3003.
  const std::int64_t tick = MovieTiming::ticksPerFrame(rate, *timeScale);

  VideoEncoderSettings videoSettings;
  videoSettings.codec = codec;
  videoSettings.width = static_cast<int>(size.width);
  videoSettings.height = static_cast<int>(size.height);
  videoSettings.frameRate = rate;
  videoSettings.timeScale = *timeScale;
  videoSettings.keyframeInterval = MovieTiming::keyframeInterval(rate);
  if (usesBitRate(codec)) {
    const auto bitRate =
        MovieTiming::averageBitRate(codec, job.settings.quality, size.width, size.height, rate);
    if (!bitRate) return rejected();
    videoSettings.bitRate = *bitRate;
  }
  auto encoder = VideoEncoder::open(videoSettings);
  if (!encoder) return rejected();
  int videoStream = 0;
  {
    // The encoder must be open before it can describe its stream. The block frees the parameters
    // as soon as the muxer has taken the stream.
    CodecParameters parameters;
    if (parameters.value == nullptr || !encoder->copyParameters(*parameters.value))
      return rejected();
    auto added = muxer->addStream(*parameters.value, {1, *timeScale});
    if (!added) return rejected();
    videoStream = *added;
  }
  // Made after the encoder because it converts to the pixel format the encoder chose.
  auto converter =
      YUVConverter::make(videoSettings.width, videoSettings.height, encoder->pixelFormat());
  if (!converter) return writerFailed("No pixel buffer pool.");

  // The soundtrack. The pump is declared after the input it feeds and the muxer that input
  // writes to, so it stops before either goes away.
  std::unique_ptr<MovieAudioInput> audioInput;
  std::optional<AudioPump> pump;
  if (job.settings.includeAudio) {
    // Two levels of result: an error ends the export, while an empty mix means there is nothing to
    // hear, and the movie goes on without an audio stream or pump.
    auto mix = AudioMixBuilder::build(project, job.canRead);
    if (!mix) return failed(mix.error());
    if (*mix) {
      auto audioEncoder = AudioEncoder::open(writesLinearPCM(codec) ? AudioEncoder::Codec::linearPCM
                                                                    : AudioEncoder::Codec::aac);
      if (!audioEncoder) return writerFailed(std::string(audioSettingsRejectedText));
      CodecParameters parameters;
      if (parameters.value == nullptr || !audioEncoder->copyParameters(*parameters.value))
        return writerFailed(std::string(audioSettingsRejectedText));
      auto audioStream = muxer->addStream(*parameters.value, AudioEncoder::timeBase());
      if (!audioStream) return writerFailed(std::string(audioSettingsRejectedText));
      audioInput =
          std::make_unique<MovieAudioInput>(std::move(*audioEncoder), *muxer, *audioStream);
      auto made = AudioPump::make(**mix, *audioInput, MovieTiming::movieLength(rate, total));
      if (!made) return writerFailed(made.error().text);
      pump.emplace(std::move(*made));
    }
  }

  // Both streams are known by now. The pump starts only afterwards, since its packets go to this
  // muxer.
  if (auto started = muxer->start(*timeScale); !started)
    return writerFailed(sentence(started.error().detail, "The writer couldn't start."));
  if (pump) pump->start();

  // A missing maker and a maker that returns null are treated alike. The pump is already running
  // here, so it has to be cancelled before returning.
  std::unique_ptr<FrameSource> source = job.makeFrames ? job.makeFrames(project, size) : nullptr;
  if (!source) {
    if (pump) pump->cancel();
    return writerFailed("Couldn't render frame 0.");
  }
  MovieFrameFeed feed(*source, {index, project.sequence, project.overlay, size, total},
                      std::move(*converter), VideoExporter::framesAhead, job.stop);

  // Every way out after this point: no more rendering or decoding ahead, the soundtrack
  // stopped; the file is closed unfinished when the muxer goes.
  const auto abandon = [&](ExportFailure failure) {
    // The feed draws on the source, so it is stopped before the source's prefetching is cancelled.
    feed.stop();
    source->cancelPrefetch();
    if (pump) pump->cancel();
    return failed(std::move(failure));
  };
  const auto writePackets =
      [&](std::vector<ffmpeg::Packet>& packets) -> std::optional<std::string> {
    // One encoded frame may yield no packet or several, so packets don't match frames one to one.
    // Writing ends at the first failure, whose text is returned; an empty result means success.
    for (auto& packet : packets) {
      if (auto written = muxer->write(std::move(packet), videoStream); !written)
        return sentence(written.error().detail, "Couldn't write the movie.");
    }
    return std::nullopt;
  };

  for (std::int64_t i = 0; i < total; ++i) {
    if (job.stop.stop_requested()) return abandon(ExportCancelled{});
    auto item = feed.next(job.stop);
    if (!item) {
      // An empty item can mean a stop request that arrived during the wait or a frame that
      // couldn't be rendered; asking again tells a cancellation from an error.
      if (job.stop.stop_requested()) return abandon(ExportCancelled{});
      return abandon(ExportError::writerFailed(fmt::format("Couldn't render frame {}.", i)));
    }
    // The inner result carries the feed's own message, which is passed on unchanged.
    if (!*item) return abandon(ExportError::writerFailed(item->error()));
    auto packets = encoder->encode(*(*item)->picture, saturatingMul(i, tick), tick);
    if (!packets) {
      return abandon(ExportError::writerFailed(
          sentence(packets.error().detail, fmt::format("Couldn't append frame {}.", i))));
    }
    if (auto error = writePackets(*packets)) return abandon(ExportError::writerFailed(*error));
    // Tells the audio side how far the picture has come. It counts `i + 1` frames because frame
    // `i` has already been encoded.
    if (audioInput)
      audioInput->videoReached(MovieTiming::audioFramesFor(rate, i + 1, AudioEncoder::sampleRate));
    reporter.frameCompleted(i + 1, total);
  }

  feed.stop();
  source->cancelPrefetch();
  // Draws out the packets the encoder still holds back; they must be written before the muxer
  // finishes.
  auto tail = encoder->finish();
  if (!tail)
    return abandon(ExportError::writerFailed(sentence(tail.error().detail, "Encoder failed.")));
  if (auto error = writePackets(*tail)) return abandon(ExportError::writerFailed(*error));

  if (pump) {
    // Announced before the wait, so the audio input knows no more video will come. Its own failure
    // is read only after the pump is done, when nothing more can be added to it.
    audioInput->videoFinished();
    if (auto done = pump->waitUntilDone(); !done)
      return abandon(ExportError::writerFailed(done.error().text));
    if (audioInput->failure()) return abandon(ExportError::writerFailed("Couldn't write audio."));
  }
  // Feed, prefetching and pump have ended by now, so a failure can return without `abandon`.
  if (auto finished = muxer->finish(); !finished)
    return writerFailed(sentence(finished.error().detail, "Unknown writer error."));

  // The duration is frames times denominator over numerator: 300 frames at 30000/1001 last 10.01
  // seconds. The staging path and the size of 0 are placeholders that `exportProject` replaces.
  const double elapsed = reporter.finish(total);
  return ExportResult{job.file,
                      size,
                      total,
                      static_cast<double>(rate.denominator()) * static_cast<double>(total) /
                          static_cast<double>(rate.numerator()),
                      0,
                      pump.has_value(),
                      elapsed};
}

}  // namespace

// A read check given in the setup is kept; only an empty one falls back to the shared file access.
VideoExporter::VideoExporter(Setup setup) : setup_(std::move(setup)) {
  if (!setup_.canRead)
    setup_.canRead = [](const std::string& path) { return FileAccess::shared().canRead(path); };
}

ExportOutcome VideoExporter::exportProject(const Project& project, const ExportSettings& settings,
                                           const fs::path& destination,
                                           const ExportProgressCallback& progress,
                                           std::stop_token stop) const {
  if (project.totalFrames() < 1) return failed(ExportError::emptyTimeline());

  fs::path folder = destination.parent_path();
  // A bare name such as "movie.mp4" has no parent path and means the current directory.
  if (folder.empty()) folder = ".";
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    return failed(ExportError::cannotCreateOutput(fmt::format(
        "The folder \u201C{}\u201D doesn't exist.", lastPathComponent(folder.native()))));
  }

  // GIFs branch off before the codec check, the activity scope and the staging file, so none of
  // these apply to them; their exporter receives the destination itself.
  if (settings.container == ExportContainer::gif) {
    if (!setup_.gif) return writerFailed("Animated GIF export is not available.");
    return setup_.gif(project, settings, destination, setup_.temporaryDirectory, progress, stop);
  }

  if (!settings.containerSupportsCodec())
    return failed(ExportError::unsupportedCodecForContainer(settings.codec, settings.container));
  const std::optional<std::string_view> fileType = avFileType(settings.container);
  if (!fileType)
    return failed(ExportError::unsupportedCodecForContainer(settings.codec, settings.container));

  // Lives until the function returns, so it also covers the commit.
  const ActivityScope activity(setup_.activity.get());

  auto staging = StagingFile::make(destination, setup_.temporaryDirectory);
  if (!staging) return failed(staging.error());

  auto result = writeMovie(
      {project, settings, staging->url, *fileType, setup_.frames, setup_.canRead, progress, stop});
  if (!result) {
    staging->discard();
    return result;
  }
  // `writeMovie` has returned, so its muxer is gone and no longer holds the file when it is moved
  // into place.
  if (auto committed = staging->commit(); !committed) {
    staging->discard();
    return failed(committed.error());
  }
  // Set only after the commit, because the size is read from the file at its destination.
  result->url = destination;
  result->fileSize = fileSizeOf(destination);
  return result;
}

}  // namespace quorvale
