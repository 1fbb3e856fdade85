#include "core/export/movie_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/base/path_text.hpp"
#include "core/export/movie_frame_feed.hpp"
#include "core/export/movie_timing.hpp"
#include "core/export/movie_tracks.hpp"
#include "core/export/video_exporter.hpp"
#include "core/platform/av/movie_muxer.hpp"
#include "core/platform/files/disk_space.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale {

namespace {

ExportOutcome failed(ExportFailure failure) {
  return std::unexpected(std::move(failure));
}
ExportOutcome writerFailed(std::string text) {
  return failed(ExportError::writerFailed(std::move(text)));
}

// The muxer's failure as the export's: a full disk says so, whatever the library's words.
ExportError muxerFailure(const MovieMuxerError& error, const std::filesystem::path& file,
                         std::string_view fallback) {
  const std::error_code code =
      error.code < 0 ? std::error_code(-error.code, std::generic_category()) : std::error_code();
  return writeFailure(code, file.parent_path(), descriptionSentence(error.detail, fallback));
}

// Writes the encoder's packets; the failure when the muxer refuses one.
std::optional<ExportError> writeAll(MovieMuxer& muxer, int stream,
                                    std::vector<ffmpeg::Packet>& packets,
                                    const std::filesystem::path& file) {
  for (auto& packet : packets) {
    if (auto written = muxer.write(std::move(packet), stream); !written)
      return muxerFailure(written.error(), file, "Couldn't write the movie.");
  }
  return std::nullopt;
}

}  // namespace

ExportOutcome writeMovie(const MovieJob& job) {
  ExportProgressReporter reporter(job.progress);
  const Project& project = job.project;
  const TimelineIndex index(project.clips);
  const std::int64_t total = index.totalFrames();
  const PixelSize size = job.settings.outputSize(project.sequence.size());
  const FrameRate rate = project.sequence.frameRate;

  auto muxer = MovieMuxer::create(job.file, job.fileType);
  if (!muxer) {
    return failed(ExportError::cannotCreateOutput(fmt::format(
        "{} (\u201C{}\u201D).", muxer.error().detail, lastPathComponent(job.file.native()))));
  }
  auto video = addVideoTrack(*muxer, job.settings, size, rate);
  if (!video) return failed(video.error());
  // Declared after the muxer, so its pump stops before the muxer goes.
  auto audio = addAudioTrack(*muxer, project, job.settings, total, job.canRead);
  if (!audio) return failed(audio.error());
  MovieAudioInput* audioInput = *audio ? (*audio)->input.get() : nullptr;
  AudioPump* pump = *audio ? &(*audio)->pump : nullptr;

  if (auto started = muxer->start(video->timeScale); !started)
    return failed(muxerFailure(started.error(), job.file, "The writer couldn't start."));
  // Once the encoders took the settings, and before minutes of encoding: a file that can't fit
  // is refused now.
  if (const auto free = availableBytes(job.file.parent_path()); free && *free < job.expectedBytes)
    return failed(ExportError::diskFull(lastPathComponent(job.file.parent_path().native())));
  if (pump) pump->start();

  std::unique_ptr<FrameSource> source = job.makeFrames ? job.makeFrames(project, size) : nullptr;
  if (!source) {
    if (pump) pump->cancel();
    return writerFailed("Couldn't render frame 0.");
  }
  MovieFrameFeed feed(*source, {index, project.sequence, project.overlay, size, total},
                      std::move(video->converter), VideoExporter::framesAhead, job.stop);

  // Every way out from here: no more rendering or decoding ahead, the soundtrack stopped; the
  // file is closed unfinished when the muxer goes.
  const auto abandon = [&](ExportFailure failure) {
    feed.stop();
    source->cancelPrefetch();
    if (pump) pump->cancel();
    return failed(std::move(failure));
  };
  const auto abandonWith = [&](std::string text) {
    return abandon(ExportError::writerFailed(std::move(text)));
  };

  // Progress counts the frames the encoder has given back: it holds tens of frames at once
  // (its lookahead and threads), so counting those handed in would run ahead and then stall
  // while the last ones encode.
  std::int64_t encoded = 0;
  const std::int64_t tick = video->ticksPerFrame;
  for (std::int64_t i = 0; i < total; ++i) {
    if (job.stop.stop_requested()) return abandon(ExportCancelled{});
    auto item = feed.next(job.stop);
    if (!item) {
      if (job.stop.stop_requested()) return abandon(ExportCancelled{});
      return abandonWith(fmt::format("Couldn't render frame {}.", i));
    }
    if (!*item) return abandonWith(item->error());
    if (auto vanished = source->vanishedPhotos(); !vanished.empty())
      return abandon(ExportError::photosBecameUnreadable(std::move(vanished)));
    auto packets = video->encoder.encode(*(*item)->picture, saturatingMul(i, tick), tick);
    if (!packets)
      return abandonWith(
          descriptionSentence(packets.error().detail, fmt::format("Couldn't append frame {}.", i)));
    if (auto error = writeAll(*muxer, video->stream, *packets, job.file))
      return abandon(std::move(*error));
    if (audioInput)
      audioInput->videoReached(MovieTiming::audioFramesFor(rate, i + 1, AudioEncoder::sampleRate));
    encoded = std::min(total, saturatingAdd(encoded, static_cast<std::int64_t>(packets->size())));
    reporter.frameCompleted(encoded, total);
  }

  // Finishing is not cancelled any more: the movie is complete but for its end. The frames
  // the encoder still holds come out one at a time, each reported.
  feed.stop();
  source->cancelPrefetch();
  while (true) {
    auto tail = video->encoder.drain(1);
    if (!tail) return abandonWith(descriptionSentence(tail.error().detail, "Encoder failed."));
    if (tail->empty()) break;
    if (auto error = writeAll(*muxer, video->stream, *tail, job.file))
      return abandon(std::move(*error));
    encoded = std::min(total, saturatingAdd(encoded, static_cast<std::int64_t>(tail->size())));
    reporter.frameCompleted(encoded, total);
  }
  if (pump) {
    audioInput->videoFinished();
    if (auto done = pump->waitUntilDone(); !done) return abandonWith(done.error().text);
    if (audioInput->failure()) return abandonWith("Couldn't write audio.");
  }
  if (auto finished = muxer->finish(); !finished)
    return failed(muxerFailure(finished.error(), job.file, "Unknown writer error."));

  const double elapsed = reporter.finish(total);
  return ExportResult{job.file,        size,   total, rate.secondsForFrames(total), 0,
                      pump != nullptr, elapsed};
}

}  // namespace quorvale
