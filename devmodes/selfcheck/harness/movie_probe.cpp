/*
 * Opens a movie through FFmpeg and either reports what its streams hold or decodes one picture to
 * RGBA. Both readers open the file and pick a stream with the same helpers. The report takes
 * codes, sizes and durations from the stream headers and counts video packets without decoding
 * them; the picture reader seeks back to a point it can decode from and decodes forward to the
 * wanted time. The blocking readers return errors as text that begins with the file's path. The
 * coroutines at the end run them on a worker and turn that text into a RunError.
 */
#include "devmodes/selfcheck/harness/movie_probe.hpp"

#include <fmt/format.h>

#include <memory>

#include "core/platform/av/ffmpeg_error.hpp"
#include "core/platform/av/ffmpeg_handles.hpp"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace quorvale::selfcheck {

namespace {

// Lets a unique_ptr release the scaler on each way out of toImage, including the early return when
// the image can't be allocated.
struct ScalerDeleter {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using Scaler = std::unique_ptr<SwsContext, ScalerDeleter>;

std::string failure(const std::filesystem::path& file, int code) {
  return fmt::format("{}: {}", file.string(), ffmpeg::errorText(code));
}

// Opens the file and has FFmpeg read far enough to fill in stream details that the container's
// header may leave out, such as the frame rate. The returned handle owns the context, and the
// stream pointers taken from it are good only while that handle lives.
std::expected<ffmpeg::FormatContext, std::string> openMovie(const std::filesystem::path& file) {
  AVFormatContext* raw = nullptr;
  // On failure avformat_open_input frees the context itself and leaves the pointer null, so there
  // is nothing to release before the handle takes over.
  if (const int result = avformat_open_input(&raw, file.c_str(), nullptr, nullptr); result < 0)
    return std::unexpected(failure(file, result));
  ffmpeg::FormatContext context(raw);
  if (const int result = avformat_find_stream_info(context.get(), nullptr); result < 0)
    return std::unexpected(failure(file, result));
  return context;
}

// The first stream of the type; a cover picture is no video.
int firstStream(const AVFormatContext& context, AVMediaType type) {
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVStream& stream = *context.streams[i];
    if (stream.codecpar->codec_type != type) continue;
    // Cover art is listed as a video stream, so without this test an audio file with a cover would
    // be reported as having video.
    if (type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    return static_cast<int>(i);
  }
  return -1;
}

// The duration is counted in ticks of the stream's own time base: 24576 ticks of 1/12288 s make 2
// s. A stream that states no duration gives 0, the same as the default in Probe.
double streamSeconds(const AVStream& stream) {
  if (stream.duration == AV_NOPTS_VALUE) return 0;
  return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
}

// FFmpeg numbers its PCM codecs in one block that ends before the first ADPCM codec, so a range
// test covers the integer, float and big-endian kinds alike.
bool isPCM(AVCodecID codec) {
  return codec >= AV_CODEC_ID_PCM_S16LE && codec < AV_CODEC_ID_ADPCM_IMA_QT;
}

}  // namespace

// Without video the codec is empty, so the text begins with a space. The AAC code carries its own
// trailing space, which is why two spaces stand before the audio duration.
std::string Probe::description() const {
  return fmt::format("{} {:.0f}\u00d7{:.0f}, {:.3f} fps, {:.4f} s, {} frames; audio {} {:.3f} s",
                     codec, width, height, fps, duration, frames, audioCodec, audioDuration);
}

std::string fourCharacterCode(std::uint32_t code) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto byte = static_cast<unsigned char>((code >> shift) & 0xff);
    if (byte < 0x20 || byte > 0x7e) return "????";
    text += static_cast<char>(byte);
  }
  return text;
}

// A missing stream is not an error: its fields keep their defaults, so an audio file succeeds with
// 0 frames. Only opening the file, reading its stream details or allocating the packet can make
// this fail.
std::expected<Probe, std::string> readProbe(const std::filesystem::path& file) {
  auto context = openMovie(file);
  if (!context) return std::unexpected(context.error());
  AVFormatContext& movie = **context;
  Probe probe;
  const int video = firstStream(movie, AVMEDIA_TYPE_VIDEO);
  if (video >= 0) {
    const AVStream& stream = *movie.streams[video];
    if (stream.codecpar->codec_tag != 0)
      probe.codec = fourCharacterCode(stream.codecpar->codec_tag);
    probe.width = stream.codecpar->width;
    probe.height = stream.codecpar->height;
    // An unknown average rate can be stored as 0/0, and dividing that would give NaN, which
    // compares unequal even to itself and would spoil Probe's operator==.
    if (stream.avg_frame_rate.den != 0)
      probe.fps = static_cast<float>(av_q2d(stream.avg_frame_rate));
    probe.duration = streamSeconds(stream);
    ffmpeg::Packet packet(av_packet_alloc());
    if (!packet) return std::unexpected(failure(file, AVERROR(ENOMEM)));
    // A read that stops early (a damaged tail) simply ends the count.
    while (av_read_frame(&movie, packet.get()) >= 0) {
      // Packets of the other streams come interleaved with the video and must be read past, but
      // they don't count.
      if (packet->stream_index == video) ++probe.frames;
      av_packet_unref(packet.get());
    }
  }
  const int audio = firstStream(movie, AVMEDIA_TYPE_AUDIO);
  if (audio >= 0) {
    const AVStream& stream = *movie.streams[audio];
    const AVCodecID codec = stream.codecpar->codec_id;
    // AAC and PCM are named by codec id, because the stored tag differs between containers and
    // sample formats. Other codecs show the tag as it is stored.
    if (codec == AV_CODEC_ID_AAC) {
      probe.audioCodec = "aac ";
    } else if (isPCM(codec)) {
      probe.audioCodec = "lpcm";
    } else if (stream.codecpar->codec_tag != 0) {
      probe.audioCodec = fourCharacterCode(stream.codecpar->codec_tag);
    }
    probe.audioDuration = streamSeconds(stream);
  }
  return probe;
}

namespace {

// Converts at the picture's own size, so only the pixel format and colours change. The QImage owns
// its pixels and outlives the decoded frame.
std::expected<QImage, std::string> toImage(const AVFrame& frame,
                                           const std::filesystem::path& file) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  Scaler scaler(sws_getContext(frame.width, frame.height, format, frame.width, frame.height,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler)
    return std::unexpected(
        fmt::format("{}: can't convert {} pictures", file.string(), av_get_pix_fmt_name(format)));
  // Read with the matrix and range the stream is tagged with.
  const int matrix = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame.colorspace;
  const int* coefficients = sws_getCoefficients(matrix);
  // The source range follows the frame's tag, and the output is full range, 0 to 255. The last
  // three values leave the picture as it is: brightness 0, contrast and saturation 1.0 in 16.16
  // fixed point.
  sws_setColorspaceDetails(scaler.get(), coefficients, frame.color_range == AVCOL_RANGE_JPEG,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
  if (image.isNull()) return std::unexpected(failure(file, AVERROR(ENOMEM)));
  // RGBA is packed in one plane, so the other three stay null. The row length comes from QImage,
  // which may pad its rows.
  uint8_t* planes[] = {image.bits(), nullptr, nullptr, nullptr};
  const int strides[] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
  return image;
}

}  // namespace

std::expected<QImage, std::string> readMovieFrame(const std::filesystem::path& file,
                                                  std::int64_t frame, std::int64_t numerator,
                                                  std::int64_t denominator) {
  // A rate of zero or less would make the time computed below meaningless, so it is refused before
  // the file is opened.
  if (frame < 0 || numerator <= 0 || denominator <= 0)
    return std::unexpected(
        fmt::format("{}: no frame {} at {}/{}", file.string(), frame, numerator, denominator));
  auto context = openMovie(file);
  if (!context) return std::unexpected(context.error());
  AVFormatContext& movie = **context;
  const int video = firstStream(movie, AVMEDIA_TYPE_VIDEO);
  if (video < 0) return std::unexpected(fmt::format("{}: no video stream", file.string()));
  AVStream& stream = *movie.streams[video];

  const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
  if (decoder == nullptr) return std::unexpected(failure(file, AVERROR_DECODER_NOT_FOUND));
  ffmpeg::CodecContext codec(avcodec_alloc_context3(decoder));
  if (!codec) return std::unexpected(failure(file, AVERROR(ENOMEM)));
  if (const int result = avcodec_parameters_to_context(codec.get(), stream.codecpar); result < 0)
    return std::unexpected(failure(file, result));
  if (const int result = avcodec_open2(codec.get(), decoder, nullptr); result < 0)
    return std::unexpected(failure(file, result));

  // frame × denominator / numerator seconds in the stream's time base, rounded down so that
  // a frame stamped at the nearest tick still counts; measured from the stream's start.
  const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
  // At 24/1 with a time base of 1/12288, frame 72 lands on 72 × 12288 / 24 = 36864. At 30000/1001
  // with 1/1000, frame 1 falls at 33.37 and becomes 33, so a frame stamped 33 is accepted.
  const std::int64_t target =
      start + av_rescale_rnd(frame * denominator, stream.time_base.den,
                             numerator * stream.time_base.num, AV_ROUND_DOWN);
  // Seeking backward lands on a keyframe at or before the target where there is one. Later
  // pictures depend on it, so decoding has to begin there and the pictures before the target are
  // thrown away.
  if (const int result = av_seek_frame(&movie, video, target, AVSEEK_FLAG_BACKWARD); result < 0)
    return std::unexpected(failure(file, result));
  avcodec_flush_buffers(codec.get());

  ffmpeg::Packet packet(av_packet_alloc());
  ffmpeg::Frame decoded(av_frame_alloc());
  if (!packet || !decoded) return std::unexpected(failure(file, AVERROR(ENOMEM)));
  // Takes every frame the decoder has ready; the picture once one reaches the target.
  const auto drain = [&]() -> std::expected<bool, std::string> {
    while (true) {
      const int result = avcodec_receive_frame(codec.get(), decoded.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return false;
      if (result < 0) return std::unexpected(failure(file, result));
      const std::int64_t pts = decoded->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE && pts >= target) return true;
      av_frame_unref(decoded.get());
    }
  };
  bool ended = false;
  while (!ended) {
    const int read = av_read_frame(&movie, packet.get());
    if (read == AVERROR_EOF) {
      ended = true;
      // A null packet tells the decoder that no more input follows, so it gives up the pictures it
      // held back for reordering. The drain below still runs once after this, which is how the
      // last frames of a movie are reached.
      avcodec_send_packet(codec.get(), nullptr);
    } else if (read < 0) {
      return std::unexpected(failure(file, read));
    } else {
      const bool ours = packet->stream_index == video;
      const int sent = ours ? avcodec_send_packet(codec.get(), packet.get()) : 0;
      // The decoder keeps its own reference to the data, so the packet is released here before any
      // error return.
      av_packet_unref(packet.get());
      if (sent < 0 && sent != AVERROR(EAGAIN)) return std::unexpected(failure(file, sent));
      if (!ours) continue;
    }
    auto reached = drain();
    if (!reached) return std::unexpected(reached.error());
    if (*reached) return toImage(*decoded, file);
  }
  return std::unexpected(fmt::format("{}: no frame {} at {}/{} (the movie ends before it)",
                                     file.string(), frame, numerator, denominator));
}

namespace {
// Flattens two layers of failure: an error from the wait passes through unchanged, and the
// reader's text becomes a RunError of kind failed.
template <class T>
std::expected<T, RunError> asRunResult(std::expected<std::expected<T, std::string>, RunError> r) {
  if (!r) return std::unexpected(r.error());
  if (!*r) return std::unexpected(RunError::failed(r->error()));
  return std::move(**r);
}
}  // namespace

Task<std::expected<Probe, RunError>> probe(const Waits& waits, std::filesystem::path file,
                                           Milliseconds limit) {
  // The lambda holds its own copy of the path, so the work on the worker refers to nothing in this
  // coroutine's frame.
  auto work = [file] { return readProbe(file); };
  auto read = co_await onWorker(waits, limit, std::move(work));
  co_return asRunResult(std::move(read));
}

Task<std::expected<QImage, RunError>> movieFrame(const Waits& waits, std::filesystem::path file,
                                                 std::int64_t frame, std::int64_t numerator,
                                                 std::int64_t denominator, Milliseconds limit) {
  auto work = [file, frame, numerator, denominator] {
    return readMovieFrame(file, frame, numerator, denominator);
  };
  auto read = co_await onWorker(waits, limit, std::move(work));
  co_return asRunResult(std::move(read));
}

}  // namespace quorvale::selfcheck
