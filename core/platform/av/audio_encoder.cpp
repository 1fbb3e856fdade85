/*
 * Turns blocks of interleaved float stereo into encoded packets through FFmpeg. `open` sets up the
 * codec, a sample format converter and a FIFO. `encode` fills any gap with silence, converts the
 * block in pieces, queues them in the FIFO and sends the codec a frame whenever enough samples
 * wait; `finish` sends the remainder and drains the codec. Two counters carry the timeline between
 * calls: where the next block should start, and the timestamp of the next frame sent. After
 * `finish`, `encode` is refused.
 */
#include "core/platform/av/audio_encoder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/base/numeric.hpp"
#include "core/platform/av/ffmpeg_error.hpp"

namespace quorvale {

namespace {

// Blocks are converted and queued in pieces of at most this many frames.
constexpr int pieceFrames = 4096;

AudioEncoderError failure(std::string detail) {
  return {std::move(detail)};
}
AudioEncoderError failure(int code) {
  return {ffmpeg::errorText(code)};
}

}  // namespace

std::string AudioEncoderError::message() const {
  if (detail.empty()) return "Couldn't encode the audio.";
  return fmt::format("Couldn't encode the audio: {}", detail);
}

// Everything `open` sets up and later calls share. Samples move from the caller's block through
// `staging` to `fifo`, then through `frame` to the codec.
struct AudioEncoder::Impl {
  Codec kind = Codec::aac;
  ffmpeg::CodecContext codec;
  // Interleaved float in, the encoder's own sample format out; same rate and layout.
  ffmpeg::Resampler converter;
  // Converted samples waiting for a whole frame.
  ffmpeg::AudioFifo fifo;
  ffmpeg::Frame frame;
  // `open` replaces this with the codec's own frame size when it reports one.
  int samplesPerFrame = frameSize;

  std::vector<std::uint8_t> staging;
  // Points into `staging`, so it holds only until the next `prepareStaging`, whose resize may move
  // the bytes. A planar format uses one pointer per channel, an interleaved one only the first.
  std::array<std::uint8_t*, channelCount> planes{};

  // While blocks are coming in, `nextFrame - framePts` is what `fifo` holds: 2480 frames queued
  // and two frames of 1024 sent leave 2480 - 2048 = 432.
  std::int64_t nextFrame = 0;  // where the next block should start
  std::int64_t framePts = 0;   // of the next frame handed to the encoder
  bool finished = false;

  AVSampleFormat sampleFormat() const { return codec->sample_fmt; }

  // Room in `staging` for `frames` frames in the encoder's format, with `planes` pointing in.
  std::expected<void, AudioEncoderError> prepareStaging(int frames) {
    // Alignment 1 means no padding between planes. A piece of 4096 frames takes 4096 * 2 * 4 =
    // 32768 bytes in planar float and 4096 * 2 * 2 = 16384 in 16-bit.
    const int bytes = av_samples_get_buffer_size(nullptr, channelCount, frames, sampleFormat(), 1);
    if (bytes < 0) return std::unexpected(failure(bytes));
    staging.resize(static_cast<std::size_t>(bytes));
    const int filled = av_samples_fill_arrays(planes.data(), nullptr, staging.data(), channelCount,
                                              frames, sampleFormat(), 1);
    if (filled < 0) return std::unexpected(failure(filled));
    return {};
  }

  // Queues `frames` frames: the interleaved samples at `samples`, or silence without them.
  std::expected<void, AudioEncoderError> queue(const float* samples, int frames) {
    if (auto prepared = prepareStaging(frames); !prepared) return prepared;
    if (samples == nullptr) {
      av_samples_set_silence(planes.data(), 0, frames, channelCount, sampleFormat());
    } else {
      const auto* input = reinterpret_cast<const std::uint8_t*>(samples);
      const int converted = swr_convert(converter.get(), planes.data(), frames, &input, frames);
      if (converted < 0) return std::unexpected(failure(converted));
      // With equal rates on both sides the converter has no reason to hold samples back. A short
      // count would shift all later audio against its timestamps, so it counts as an error.
      if (converted != frames) return std::unexpected(failure("the sample conversion fell short"));
    }
    // The FIFO grows when a write doesn't fit, so the capacity chosen in `open` is a starting
    // size, not a limit.
    const int written =
        av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(planes.data()), frames);
    if (written < 0) return std::unexpected(failure(written));
    return {};
  }

  std::expected<void, AudioEncoderError> collect(std::vector<ffmpeg::Packet>& packets) {
    if (const int result = ffmpeg::receivePackets(codec.get(), packets, timeBase()); result < 0)
      return std::unexpected(failure(result));
    return {};
  }

  // Hands the first `frames` queued frames to the encoder as one frame.
  std::expected<void, AudioEncoderError> encodeQueued(int frames,
                                                      std::vector<ffmpeg::Packet>& packets) {
    // Drops the last frame's buffers and fields; the encoder may still hold its own reference to
    // those samples, so each frame gets new ones. Sample count, format and layout must be set
    // before `av_frame_get_buffer`, which sizes the buffers from them.
    av_frame_unref(frame.get());
    frame->nb_samples = frames;
    frame->format = sampleFormat();
    frame->sample_rate = sampleRate;
    int result = av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    if (result < 0) return std::unexpected(failure(result));
    result = av_frame_get_buffer(frame.get(), 0);
    if (result < 0) return std::unexpected(failure(result));
    result = av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->data), frames);
    if (result < 0) return std::unexpected(failure(result));
    frame->pts = framePts;
    framePts = saturatingAdd(framePts, frames);
    result = avcodec_send_frame(codec.get(), frame.get());
    if (result < 0) return std::unexpected(failure(result));
    // The codec can refuse a new frame while finished packets wait to be read, so they are
    // collected after each frame.
    return collect(packets);
  }

  std::expected<void, AudioEncoderError> encodeWholeFrames(std::vector<ffmpeg::Packet>& packets) {
    // Less than a whole frame stays queued for the next call. With blocks of 1000 and frames of
    // 1024, the first block sends nothing; the second makes 2000, sends one frame and leaves 976.
    while (av_audio_fifo_size(fifo.get()) >= samplesPerFrame) {
      if (auto encoded = encodeQueued(samplesPerFrame, packets); !encoded) return encoded;
    }
    return {};
  }

  // Queues `frames` frames piece by piece, encoding whole frames as they fill.
  std::expected<void, AudioEncoderError> take(const float* samples, std::int64_t frames,
                                              std::vector<ffmpeg::Packet>& packets) {
    // Zero frames do nothing, so an empty block may come with a null pointer without being taken
    // for silence.
    while (frames > 0) {
      const int piece = static_cast<int>(std::min<std::int64_t>(frames, pieceFrames));
      if (auto queued = queue(samples, piece); !queued) return queued;
      // The pointer counts single floats, two per frame; for silence it stays null.
      if (samples != nullptr) samples += static_cast<std::ptrdiff_t>(piece) * channelCount;
      frames -= piece;
      nextFrame = saturatingAdd(nextFrame, piece);
      if (auto encoded = encodeWholeFrames(packets); !encoded) return encoded;
    }
    return {};
  }
};

AudioEncoder::AudioEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioEncoder::AudioEncoder(AudioEncoder&&) noexcept = default;
AudioEncoder& AudioEncoder::operator=(AudioEncoder&&) noexcept = default;
AudioEncoder::~AudioEncoder() = default;

std::expected<AudioEncoder, AudioEncoderError> AudioEncoder::open(Codec codec) {
  auto d = std::make_unique<Impl>();
  d->kind = codec;
  // Asking by name picks FFmpeg's own AAC encoder even where the build has others for the same
  // codec ID.
  const AVCodec* encoder = codec == Codec::aac ? avcodec_find_encoder_by_name("aac")
                                               : avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (encoder == nullptr) return std::unexpected(failure("the encoder is not available"));
  d->codec.reset(avcodec_alloc_context3(encoder));
  if (!d->codec) return std::unexpected(failure(AVERROR(ENOMEM)));
  // These settings must be in place before `avcodec_open2`, which reads them.
  AVCodecContext& context = *d->codec;
  context.sample_rate = sampleRate;
  context.time_base = timeBase();
  av_channel_layout_default(&context.ch_layout, channelCount);
  if (codec == Codec::aac) {
    context.sample_fmt = AV_SAMPLE_FMT_FLTP;
    context.bit_rate = aacBitRate;
    // Movie files keep the codec configuration in the track header, not in every packet.
    context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  } else {
    context.sample_fmt = AV_SAMPLE_FMT_S16;
  }
  int result = avcodec_open2(&context, encoder, nullptr);
  if (result < 0) return std::unexpected(failure(result));
  // PCM has no fixed frame size and leaves this at zero, so the default of 1024 cuts its packets.
  if (context.frame_size > 0) d->samplesPerFrame = context.frame_size;

  SwrContext* raw = nullptr;
  // Output settings come first, then input. Both sides share layout and rate, so only the sample
  // format changes.
  result = swr_alloc_set_opts2(&raw, &context.ch_layout, context.sample_fmt, sampleRate,
                               &context.ch_layout, AV_SAMPLE_FMT_FLT, sampleRate, 0, nullptr);
  d->converter.reset(raw);
  if (result < 0) return std::unexpected(failure(result));
  result = swr_init(d->converter.get());
  if (result < 0) return std::unexpected(failure(result));

  d->fifo.reset(av_audio_fifo_alloc(context.sample_fmt, channelCount, 4 * d->samplesPerFrame));
  d->frame.reset(av_frame_alloc());
  if (!d->fifo || !d->frame) return std::unexpected(failure(AVERROR(ENOMEM)));
  return AudioEncoder(std::move(d));
}

AudioEncoder::Codec AudioEncoder::codec() const {
  // A moved-from encoder has no `impl_`; the accessors then give a default and the other calls an
  // error.
  return impl_ ? impl_->kind : Codec::aac;
}

std::expected<void, AudioEncoderError> AudioEncoder::copyParameters(
    AVCodecParameters& parameters) const {
  if (!impl_) return std::unexpected(failure("the encoder is gone"));
  const int result = avcodec_parameters_from_context(&parameters, impl_->codec.get());
  if (result < 0) return std::unexpected(failure(result));
  return {};
}

int AudioEncoder::initialPadding() const {
  return impl_ ? impl_->codec->initial_padding : 0;
}

std::expected<std::vector<ffmpeg::Packet>, AudioEncoderError> AudioEncoder::encode(
    std::span<const float> interleaved, std::int64_t presentationFrame) {
  if (!impl_) return std::unexpected(failure("the encoder is gone"));
  Impl& d = *impl_;
  if (d.finished) return std::unexpected(failure("the audio was already finished"));
  if (interleaved.size() % channelCount != 0)
    return std::unexpected(failure("a block of stereo samples must hold whole frames"));
  // `nextFrame` starts at zero, so a negative start is refused too.
  if (presentationFrame < d.nextFrame)
    return std::unexpected(failure("a block starts before the end of the one before it"));

  std::vector<ffmpeg::Packet> packets;
  // A block at 480 on a new encoder first queues 480 frames of silence; one that follows directly
  // has a gap of zero and queues none.
  if (auto gap = d.take(nullptr, presentationFrame - d.nextFrame, packets); !gap)
    return std::unexpected(gap.error());
  const auto frames = static_cast<std::int64_t>(interleaved.size() / channelCount);
  if (auto taken = d.take(interleaved.data(), frames, packets); !taken)
    return std::unexpected(taken.error());
  return packets;
}

std::expected<std::vector<ffmpeg::Packet>, AudioEncoderError> AudioEncoder::finish() {
  if (!impl_) return std::unexpected(failure("the encoder is gone"));
  Impl& d = *impl_;
  std::vector<ffmpeg::Packet> packets;
  if (d.finished) return packets;
  // Set before the work below, so if a step fails a later `finish` returns an empty list instead
  // of sending the remainder again.
  d.finished = true;

  const int remaining = av_audio_fifo_size(d.fifo.get());
  if (remaining > 0) {
    const auto capabilities = d.codec->codec->capabilities;
    const bool takesShortFrames =
        (capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    // A codec that takes only full frames gets its last one filled up with silence: 896 frames
    // left of 1024 would need 128 more.
    if (!takesShortFrames) {
      if (auto padded = d.queue(nullptr, d.samplesPerFrame - remaining); !padded)
        return std::unexpected(padded.error());
    }
    // The size is read again because padding may have added to it.
    if (auto last = d.encodeQueued(av_audio_fifo_size(d.fifo.get()), packets); !last)
      return std::unexpected(last.error());
  }
  // A null frame tells the codec that no more input comes, so it releases the packets it still
  // holds. `AVERROR_EOF` means it was told before, which is harmless here.
  const int result = avcodec_send_frame(d.codec.get(), nullptr);
  if (result < 0 && result != AVERROR_EOF) return std::unexpected(failure(result));
  if (auto drained = d.collect(packets); !drained) return std::unexpected(drained.error());
  return packets;
}

}  // namespace quorvale
