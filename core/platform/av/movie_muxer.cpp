/*
 * Wraps an FFmpeg output context in a fixed sequence: create opens the file, streams are added,
 * start writes the header, packets are written, and finish writes the trailer and closes. The
 * `started` and `finished` flags refuse calls made out of order. One mutex serialises start, write
 * and finish, so encoders on several threads can share the muxer. The first write failure is kept
 * and returned by later writes and by the first finish.
 */
#include "core/platform/av/movie_muxer.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/platform/av/ffmpeg_error.hpp"

extern "C" {
#include <libavutil/dict.h>
}

namespace quorvale {

namespace {

MovieMuxerError failure(int code) {
  return {code, ffmpeg::errorText(code)};
}
MovieMuxerError failure(std::string detail) {
  return {0, std::move(detail)};
}

// An output context with its file: the file is closed and the context freed together.
struct OutputDeleter {
  // Freeing the context does not close its file, so that comes first. After `finish` has closed
  // it, `pb` is null and only the context is freed.
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

}  // namespace

// Lives on the heap so that the muxer can be moved although a mutex cannot.
struct MovieMuxer::Impl {
  std::mutex mutex;  // over everything below once writing has started
  Output output;
  bool started = false;
  bool finished = false;
  // The first write failure; later writes report it again without touching the file.
  std::optional<MovieMuxerError> failed;
};

MovieMuxer::MovieMuxer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where `Impl` is complete, because `unique_ptr` must be able to delete it.
MovieMuxer::MovieMuxer(MovieMuxer&&) noexcept = default;
MovieMuxer& MovieMuxer::operator=(MovieMuxer&&) noexcept = default;
MovieMuxer::~MovieMuxer() = default;

std::expected<MovieMuxer, MovieMuxerError> MovieMuxer::create(const std::filesystem::path& file,
                                                              std::string_view formatName) {
  std::error_code ignored;
  // The file protocol named outright: a colon in a file name must not read as a protocol.
  const std::string url = "file:" + std::filesystem::absolute(file, ignored).string();
  const std::string format(formatName);
  AVFormatContext* raw = nullptr;
  int result = avformat_alloc_output_context2(&raw, nullptr, format.c_str(), url.c_str());
  if (result < 0 || raw == nullptr)
    return std::unexpected(failure(result < 0 ? result : AVERROR(ENOMEM)));
  auto d = std::make_unique<Impl>();
  // Ownership passes before the file is opened, so a failed open still frees the context.
  d->output.reset(raw);
  result = avio_open(&d->output->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return std::unexpected(failure(result));
  return MovieMuxer(std::move(d));
}

std::expected<int, MovieMuxerError> MovieMuxer::addStream(const AVCodecParameters& parameters,
                                                          AVRational timeBase) {
  Impl& d = *impl_;
  // Checked without the lock, so add streams before other threads use the muxer.
  if (d.started) return std::unexpected(failure("streams must be added before writing starts"));
  AVStream* stream = avformat_new_stream(d.output.get(), nullptr);
  if (stream == nullptr) return std::unexpected(failure(AVERROR(ENOMEM)));
  // A deep copy: the caller's parameters need not outlive this call.
  const int result = avcodec_parameters_copy(stream->codecpar, &parameters);
  if (result < 0) return std::unexpected(failure(result));
  // Only a request: writing the header may replace it with a time base the format prefers.
  stream->time_base = timeBase;
  return stream->index;
}

std::expected<void, MovieMuxerError> MovieMuxer::start(std::int32_t timeScale) {
  Impl& d = *impl_;
  std::lock_guard lock(d.mutex);
  if (d.started) return std::unexpected(failure("writing has already started"));
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  av_dict_set_int(&options, "movie_timescale", timeScale, 0);
  av_dict_set_int(&options, "video_track_timescale", timeScale, 0);
  const int result = avformat_write_header(d.output.get(), &options);
  av_dict_free(&options);
  // `started` stays false after a failed header, so `write` and `finish` both refuse to go on.
  if (result < 0) return std::unexpected(failure(result));
  d.started = true;
  return {};
}

std::expected<void, MovieMuxerError> MovieMuxer::write(ffmpeg::Packet packet, int stream) {
  Impl& d = *impl_;
  std::lock_guard lock(d.mutex);
  if (d.failed) return std::unexpected(*d.failed);
  if (!d.started || d.finished) return std::unexpected(failure("the movie is not being written"));
  if (stream < 0 || static_cast<unsigned>(stream) >= d.output->nb_streams)
    return std::unexpected(failure("no such stream"));
  // Read back from the stream, since the header may have changed it. Timestamp 20 in 1/600 s
  // becomes 512 in a 1/15360 s base.
  const AVRational target = d.output->streams[stream]->time_base;
  av_packet_rescale_ts(packet.get(), packet->time_base, target);
  packet->time_base = target;
  packet->stream_index = stream;
  // Takes over the packet's data and may hold it back until other streams catch up, so a failure
  // can concern an earlier packet.
  const int result = av_interleaved_write_frame(d.output.get(), packet.get());
  if (result < 0) {
    d.failed = failure(result);
    return std::unexpected(*d.failed);
  }
  return {};
}

std::expected<void, MovieMuxerError> MovieMuxer::finish() {
  Impl& d = *impl_;
  std::lock_guard lock(d.mutex);
  if (d.finished) return {};
  // Set before the checks, so even a failed finish is final: later calls return success and later
  // writes are refused.
  d.finished = true;
  if (d.failed) return std::unexpected(*d.failed);
  if (!d.started) return std::unexpected(failure("the movie was never started"));
  int result = av_write_trailer(d.output.get());
  // Picks up write errors the trailer call did not return; it must be read before closing frees
  // `pb`.
  if (result >= 0 && d.output->pb->error < 0) result = d.output->pb->error;
  // Closes even after a failed trailer, whose error is then reported ahead of any closing error.
  const int closed = avio_closep(&d.output->pb);
  if (result < 0) return std::unexpected(failure(result));
  if (closed < 0) return std::unexpected(failure(closed));
  return {};
}

}  // namespace quorvale
