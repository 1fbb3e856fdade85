/*
 * Computes a tone from the sample index alone and writes it packet by packet through FFmpeg's
 * muxer. writeTestTone lets the file name choose the container, describes the stream, then opens
 * the file and writes header, packets and trailer; that order is fixed. The first FFmpeg call to
 * fail ends the write with a text naming the file, and the owning handles release what was made so
 * far. A failure after the opening can leave a partial file behind.
 */
#include "devmodes/shared/test_tone.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "core/platform/av/ffmpeg_error.hpp"
#include "core/platform/av/ffmpeg_handles.hpp"

namespace quorvale::devmodes {

namespace {

// An output context with its file, closed and freed together.
struct OutputDeleter {
  // The file goes first because its handle is stored in the context. It is null if the file was
  // never opened or was closed already, so a finished write isn't closed twice.
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr && !(context->oformat->flags & AVFMT_NOFILE))
      avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

// `what` is the middle of the sentence: "open" gives "couldn't open tone.caf: " and FFmpeg's text
// for the code.
std::unexpected<std::string> failure(const std::filesystem::path& file, const char* what,
                                     int code) {
  return std::unexpected("couldn't " + std::string(what) + " " + file.string() + ": " +
                         ffmpeg::errorText(code));
}

}  // namespace

float testToneSample(std::int64_t index, double seconds) {
  const double t = static_cast<double>(index) / testToneSampleRate;
  // Squared below, this gives a swell that repeats every 1.25 s: 0 at the start, 0.7 at 0.625 s, 0
  // again at 1.25 s.
  const double rise = std::sin(std::numbers::pi * t / 1.25);
  const double swell = 0.7 * rise * rise;
  // The bracket runs between 0.2 and 1 once over the whole tone. For 5 s at t = 0.625 it is about
  // 0.883, so the envelope is 0.883 × 0.7 + 0.25, about 0.868. `seconds` must not be 0 here;
  // writeTestTone with 0 has no samples to ask for.
  const double envelope = (0.6 + 0.4 * std::sin(2 * std::numbers::pi * t / seconds)) * swell + 0.25;
  return static_cast<float>(std::sin(2 * std::numbers::pi * 220 * t) * envelope);
}

std::expected<void, std::string> writeTestTone(const std::filesystem::path& file, double seconds) {
  const auto frames = static_cast<std::int64_t>(std::floor(testToneSampleRate * seconds));
  const std::string path = file.string();

  AVFormatContext* raw = nullptr;
  if (int code = avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str()); code < 0)
    return failure(file, "choose a container for", code);
  // Takes ownership at once, so every return below frees the context.
  Output output(raw);
  AVStream* stream = avformat_new_stream(output.get(), nullptr);
  if (stream == nullptr) return failure(file, "add a stream to", AVERROR(ENOMEM));
  AVCodecParameters& parameters = *stream->codecpar;
  parameters.codec_type = AVMEDIA_TYPE_AUDIO;
  parameters.codec_id = AV_CODEC_ID_PCM_F32LE;
  parameters.format = AV_SAMPLE_FMT_FLT;
  parameters.sample_rate = testToneSampleRate;
  // One channel of 32 bits makes blocks of 4 bytes and 44,100 × 32 = 1,411,200 bits per second.
  parameters.bits_per_coded_sample = 32;
  parameters.block_align = 4;
  parameters.bit_rate = std::int64_t{testToneSampleRate} * 32;
  av_channel_layout_default(&parameters.ch_layout, 1);
  // Just a request: writing the header may change the time base, which is why the packets' times
  // are rescaled to the stream's.
  stream->time_base = AVRational{1, testToneSampleRate};

  if (int code = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE); code < 0)
    return failure(file, "open", code);
  if (int code = avformat_write_header(output.get(), nullptr); code < 0)
    return failure(file, "write the header of", code);

  ffmpeg::Packet packet(av_packet_alloc());
  if (!packet) return failure(file, "write", AVERROR(ENOMEM));
  constexpr std::int64_t chunk = 4096;
  // Five seconds are 220,500 samples: 53 full chunks and a last one of 3,412.
  for (std::int64_t start = 0; start < frames; start += chunk) {
    const auto count = std::min(chunk, frames - start);
    // A fresh buffer each round, because the muxer takes over the packet's data and leaves the
    // packet blank.
    if (int code = av_new_packet(packet.get(), static_cast<int>(count * 4)); code < 0)
      return failure(file, "write", code);
    for (std::int64_t i = 0; i < count; ++i) {
      // Little-endian float samples, whatever the machine's byte order.
      const auto bits = std::bit_cast<std::uint32_t>(testToneSample(start + i, seconds));
      // Lowest byte first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
      for (int byte = 0; byte < 4; ++byte)
        packet->data[i * 4 + byte] = static_cast<std::uint8_t>(bits >> (8 * byte));
    }
    packet->stream_index = stream->index;
    packet->pts = packet->dts =
        av_rescale_q(start, AVRational{1, testToneSampleRate}, stream->time_base);
    packet->duration = av_rescale_q(count, AVRational{1, testToneSampleRate}, stream->time_base);
    if (int code = av_interleaved_write_frame(output.get(), packet.get()); code < 0)
      return failure(file, "write", code);
  }
  if (int code = av_write_trailer(output.get()); code < 0) return failure(file, "finish", code);
  // Closed here rather than by the deleter, which ignores the result, so that an error on closing
  // is reported.
  if (int code = avio_closep(&output->pb); code < 0) return failure(file, "close", code);
  return {};
}

}  // namespace quorvale::devmodes
