#include "core/platform/av/audio_decoder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/platform/av/ffmpeg_error.hpp"
#include "core/platform/av/ffmpeg_handles.hpp"
#include "core/platform/files/regular_file.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "core/platform/system/system_error_text.hpp"

namespace quorvale {

namespace {

// An open failure that comes from the file system is a loading error; anything else means the
// content itself was not understood (text, an empty file, a header cut short).
AudioError openError(int code) {
  static constexpr int fileProblems[] = {
      AVERROR(ENOENT),  AVERROR(EACCES), AVERROR(EPERM),        AVERROR(EISDIR),
      AVERROR(ENOTDIR), AVERROR(ELOOP),  AVERROR(EIO),          AVERROR(ENOMEM),
      AVERROR(EMFILE),  AVERROR(ENFILE), AVERROR(ENAMETOOLONG),
  };
  const bool fileProblem =
      std::find(std::begin(fileProblems), std::end(fileProblems), code) != std::end(fileProblems);
  return {fileProblem ? AudioError::Kind::openFailed : AudioError::Kind::unrecognizedFormat,
          ffmpeg::errorText(code)};
}

AudioError decodeError(std::string detail) {
  return {AudioError::Kind::decodeFailed, std::move(detail)};
}
AudioError decodeError(int code) {
  return decodeError(ffmpeg::errorText(code));
}

// Streams may leave the channel order unspecified; the resampler mixes only layouts it knows.
ffmpeg::ChannelLayout knownLayout(const AVChannelLayout& layout) {
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
    return ffmpeg::ChannelLayout::standard(layout.nb_channels);
  return ffmpeg::ChannelLayout(layout);
}

// Containers whose index and packet timestamps say exactly where each sample lies. Others (MP3,
// raw AAC) place a seek by estimating from the bit rate, so their timestamps after a seek may be
// off by many samples; those are read from the start instead.
bool hasExactTimestamps(const AVInputFormat& format) {
  static constexpr std::string_view exact[] = {
      "wav", "w64", "aiff", "mov,mp4,m4a,3gp,3g2,mj2", "flac", "ogg", "matroska,webm", "caf",
  };
  return format.name != nullptr && std::find(std::begin(exact), std::end(exact),
                                             std::string_view(format.name)) != std::end(exact);
}

std::optional<double> reportedDuration(const AVFormatContext& format, const AVStream& stream) {
  double seconds = NAN;
  if (format.duration != AV_NOPTS_VALUE) {
    seconds = static_cast<double>(format.duration) / AV_TIME_BASE;
  } else if (stream.duration != AV_NOPTS_VALUE) {
    seconds = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  }
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}

// The demuxer opens files itself: the one it was given, and any that file names inside it (a
// concat list or a playlist, recognised by content whatever the file is called). Each of them
// must pass the sandbox, or a file the process may read would open others it may not.
struct OpenGuard {
  using Open = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
  const SimulatedSandbox* sandbox = nullptr;
  Open libraryOpen = nullptr;  // the demuxer's own way of opening, called once a file passes
};

int guardedOpen(AVFormatContext* context, AVIOContext** io, const char* url, int flags,
                AVDictionary** options) {
  // A nested demuxer that did not take the guard over along with this callback opens nothing.
  const auto* guard = static_cast<const OpenGuard*>(context->opaque);
  if (guard == nullptr || guard->sandbox == nullptr || guard->libraryOpen == nullptr ||
      url == nullptr || (flags & AVIO_FLAG_WRITE) != 0) {
    return AVERROR(EPERM);
  }
  std::string_view path(url);
  // Only local files are let through (the protocol list allows no other), named plainly or
  // with the file protocol's prefix.
  if (path.starts_with("file:")) path.remove_prefix(5);
  const std::filesystem::path file{std::string(path)};
  if (path.empty() || !guard->sandbox->permitsRead(file)) return AVERROR(EACCES);
  // The library would open a FIFO or a device and wait on it for ever.
  if (const auto problem = checkRegularFile(file)) {
    return AVERROR(problem->category() == std::generic_category() ? problem->value() : ENODEV);
  }
  return guard->libraryOpen(context, io, url, flags, options);
}

// Every demuxer except those that open further files on their own, out of the guard's reach
// (concat lists, interoperable master packages) or that read streaming playlists, which no
// soundtrack is. Made once; demuxers are compiled in, so the list never changes.
const std::string& permittedDemuxers() {
  static const std::string names = [] {
    static constexpr std::string_view refused[] = {"concat", "imf", "hls", "dash"};
    std::string list;
    void* state = nullptr;
    while (const AVInputFormat* demuxer = av_demuxer_iterate(&state)) {
      const std::string_view name = demuxer->name;
      if (std::find(std::begin(refused), std::end(refused), name) != std::end(refused)) continue;
      if (!list.empty()) list += ',';
      list += name;
    }
    return list;
  }();
  return names;
}

}  // namespace

struct AudioDecoder::Impl {
  enum class Stage { reading, draining, finished };

  // Declared before the format context, which calls it while it reads and so must go first.
  OpenGuard guard;
  ffmpeg::FormatContext format;
  ffmpeg::CodecContext codec;
  ffmpeg::Packet packet;
  ffmpeg::Frame frame;
  int streamIndex = -1;
  AudioStreamInfo info;
  std::optional<double> duration;

  std::filesystem::path path;  // opened again to go back to the start
  AudioFormat output;
  ffmpeg::ChannelLayout outputLayout;

  // The resampler and the input it was set up for; a stream that changes its rate or layout
  // midway gets a new one.
  ffmpeg::Resampler resampler;
  int inputRate = 0;
  int inputFormat = AV_SAMPLE_FMT_NONE;
  ffmpeg::ChannelLayout inputLayout;

  // One block's samples, reused from block to block; planes sit `capacity` samples apart.
  std::vector<float> samples;
  std::vector<std::uint8_t*> pointers;
  std::vector<const std::uint8_t*> input;
  std::size_t capacity = 0;
  std::size_t filled = 0;

  // Where the block being filled starts, in output frames from the start of the stream. After a
  // seek by timestamp it is unknown until the first decoded frame says where it lies.
  std::int64_t position = 0;
  bool positionKnown = true;
  // Frames before this one are dropped as they come: the stretch between where a seek landed
  // and where it was meant to go.
  std::int64_t seekTarget = 0;
  // The timestamp of the stream's first sample, in the stream's time base.
  std::int64_t originTimestamp = 0;
  bool exactTimestamps = false;

  Stage stage = Stage::reading;
  bool decodedAny = false;
  int rejectedPackets = 0;
  int lastRejection = 0;

  std::size_t channels() const { return static_cast<std::size_t>(output.channelCount); }

  AudioBlock block() const {
    return {filled, output.channelCount, output.layout, samples.data(), capacity};
  }

  void reserveFrames(std::size_t frames) {
    if (frames <= capacity) return;
    const std::size_t grown = std::max(frames, capacity + capacity / 2);
    if (output.layout == SampleLayout::interleaved) {
      samples.resize(grown * channels());
    } else {
      std::vector<float> planes(grown * channels());
      for (std::size_t c = 0; c < channels(); ++c) {
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(c * capacity), filled,
                    planes.begin() + static_cast<std::ptrdiff_t>(c * grown));
      }
      samples = std::move(planes);
    }
    capacity = grown;
  }

  // Where the resampler writes next: just after the frames already in this block.
  std::uint8_t** writePointers() {
    if (output.layout == SampleLayout::interleaved) {
      pointers.assign(1, reinterpret_cast<std::uint8_t*>(samples.data() + filled * channels()));
    } else {
      pointers.resize(channels());
      for (std::size_t c = 0; c < channels(); ++c) {
        pointers[c] = reinterpret_cast<std::uint8_t*>(samples.data() + c * capacity + filled);
      }
    }
    return pointers.data();
  }

  std::expected<void, AudioError> setUpResampler(int rate, int sampleFormat,
                                                 const ffmpeg::ChannelLayout& layout) {
    SwrContext* raw = nullptr;
    const AVSampleFormat outputFormat =
        output.layout == SampleLayout::interleaved ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
    // This FFmpeg release declares the layouts non-const, though it only reads them.
    int result =
        swr_alloc_set_opts2(&raw, const_cast<AVChannelLayout*>(&outputLayout.get()), outputFormat,
                            output.sampleRate, const_cast<AVChannelLayout*>(&layout.get()),
                            static_cast<AVSampleFormat>(sampleFormat), rate, 0, nullptr);
    ffmpeg::Resampler made(raw);
    if (result < 0) return std::unexpected(decodeError(result));
    // A mono source goes to both sides of a stereo output at its own level; the library's
    // default puts it 3 dB down on each.
    if (layout.channelCount() == 1 && output.channelCount == 2) {
      static constexpr double bothSides[] = {1.0, 1.0};
      result = swr_set_matrix(made.get(), bothSides, 1);
      if (result < 0) return std::unexpected(decodeError(result));
    }
    result = swr_init(made.get());
    if (result < 0) return std::unexpected(decodeError(result));
    resampler = std::move(made);
    inputRate = rate;
    inputFormat = sampleFormat;
    inputLayout = layout;
    return {};
  }

  // Appends what the resampler still holds back (its filter delay) to this block.
  std::expected<void, AudioError> drainResampler() {
    if (!resampler) return {};
    const int pending = swr_get_out_samples(resampler.get(), 0);
    if (pending <= 0) return {};
    reserveFrames(filled + static_cast<std::size_t>(pending));
    const int got = swr_convert(resampler.get(), writePointers(),
                                static_cast<int>(capacity - filled), nullptr, 0);
    if (got < 0) return std::unexpected(decodeError(got));
    filled += static_cast<std::size_t>(got);
    return {};
  }

  // Converts the decoded frame from its `skip`-th sample on into this block.
  std::expected<void, AudioError> convert(const AVFrame& decoded, int skip = 0) {
    if (decoded.sample_rate <= 0 || decoded.ch_layout.nb_channels <= 0) {
      return std::unexpected(decodeError("a decoded frame has no sample rate or no channels"));
    }
    ffmpeg::ChannelLayout layout = knownLayout(decoded.ch_layout);
    if (!resampler || decoded.sample_rate != inputRate || decoded.format != inputFormat ||
        !(layout == inputLayout)) {
      if (auto drained = drainResampler(); !drained) return drained;
      if (auto made = setUpResampler(decoded.sample_rate, decoded.format, layout); !made)
        return made;
    }
    const int count = decoded.nb_samples - skip;
    const int room = swr_get_out_samples(resampler.get(), count);
    if (room < 0) return std::unexpected(decodeError(room));
    reserveFrames(filled + static_cast<std::size_t>(room));
    const auto sampleFormat = static_cast<AVSampleFormat>(decoded.format);
    const bool planar = av_sample_fmt_is_planar(sampleFormat) != 0;
    const int planes = planar ? decoded.ch_layout.nb_channels : 1;
    const std::size_t offset = static_cast<std::size_t>(skip) *
                               static_cast<std::size_t>(av_get_bytes_per_sample(sampleFormat)) *
                               static_cast<std::size_t>(planar ? 1 : decoded.ch_layout.nb_channels);
    input.resize(static_cast<std::size_t>(planes));
    for (int p = 0; p < planes; ++p)
      input[static_cast<std::size_t>(p)] = decoded.extended_data[p] + offset;
    const int got = swr_convert(resampler.get(), writePointers(),
                                static_cast<int>(capacity - filled), input.data(), count);
    if (got < 0) return std::unexpected(decodeError(got));
    filled += static_cast<std::size_t>(got);
    return {};
  }

  // Forgets everything decoded before a seek.
  void restart() {
    avcodec_flush_buffers(codec.get());
    resampler.reset();
    stage = Stage::reading;
    filled = 0;
  }

  // Where the first frame after a seek by timestamp lies. The resampler restarts there, so it
  // starts on an input sample whose output position is a whole frame (every 147th at 44.1 kHz
  // into 48 kHz), as in a read from the start; the frame's samples before it are skipped.
  struct Landing {
    std::int64_t position = 0;  // output frame of the first converted sample
    int skip = 0;               // input samples of the frame left out
  };
  std::optional<Landing> landing(const AVFrame& decoded) const {
    const std::int64_t timestamp = decoded.best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE || decoded.sample_rate <= 0) return std::nullopt;
    const int rate = decoded.sample_rate;
    const std::int64_t index = av_rescale_q(timestamp - originTimestamp,
                                            format->streams[streamIndex]->time_base, {1, rate});
    const std::int64_t step = rate / std::gcd(rate, output.sampleRate);
    const std::int64_t aligned =
        index >= 0 ? (index + step - 1) / step * step : -(-index / step * step);
    if (aligned - index >= decoded.nb_samples) return Landing{-1, decoded.nb_samples};
    return Landing{aligned / step * (output.sampleRate / std::gcd(rate, output.sampleRate)),
                   static_cast<int>(aligned - index)};
  }

  // Drops the frames of this block that lie before the seek target.
  void dropBeforeTarget() {
    if (filled == 0 || position >= seekTarget) return;
    const auto drop = static_cast<std::size_t>(
        std::min(seekTarget - position, static_cast<std::int64_t>(filled)));
    if (output.layout == SampleLayout::interleaved) {
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(drop * channels()),
                samples.begin() + static_cast<std::ptrdiff_t>(filled * channels()),
                samples.begin());
    } else {
      for (std::size_t c = 0; c < channels(); ++c) {
        const auto plane = samples.begin() + static_cast<std::ptrdiff_t>(c * capacity);
        std::copy(plane + static_cast<std::ptrdiff_t>(drop),
                  plane + static_cast<std::ptrdiff_t>(filled), plane);
      }
    }
    filled -= drop;
    position += static_cast<std::int64_t>(drop);
  }

  void reject(int code) {
    ++rejectedPackets;
    lastRejection = code;
  }
};

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioDecoder::AudioDecoder(AudioDecoder&&) noexcept = default;
AudioDecoder& AudioDecoder::operator=(AudioDecoder&&) noexcept = default;
AudioDecoder::~AudioDecoder() = default;

std::expected<AudioDecoder, AudioError> AudioDecoder::open(const std::filesystem::path& path,
                                                           AudioFormat format) {
  return open(path, format, SimulatedSandbox::process());
}

std::expected<AudioDecoder, AudioError> AudioDecoder::open(const std::filesystem::path& path,
                                                           AudioFormat format,
                                                           const SimulatedSandbox& sandbox) {
  if (path.empty() || !sandbox.permitsRead(path)) {
    return std::unexpected(openError(AVERROR(EACCES)));
  }
  // Checked here as well as in the guard, so the error says what the file is.
  if (const auto problem = checkRegularFile(path))
    return std::unexpected(AudioError{AudioError::Kind::openFailed, errorText(*problem)});
  auto d = std::make_unique<Impl>();
  d->path = path;

  AVFormatContext* rawFormat = avformat_alloc_context();
  if (rawFormat == nullptr) return std::unexpected(openError(AVERROR(ENOMEM)));
  d->guard = {&sandbox, rawFormat->io_open};
  rawFormat->opaque = &d->guard;
  rawFormat->io_open = guardedOpen;
  ffmpeg::Dictionary options;
  av_dict_set(&options.entries, "protocol_whitelist", "file", 0);
  av_dict_set(&options.entries, "format_whitelist", permittedDemuxers().c_str(), 0);
  // The prefix keeps a name such as "concat:…" or "http:…" from being read as a protocol.
  const std::string url = "file:" + path.string();
  // On failure the library frees the context it was handed.
  int result = avformat_open_input(&rawFormat, url.c_str(), nullptr, &options.entries);
  if (result < 0) return std::unexpected(openError(result));
  d->format.reset(rawFormat);
  result = avformat_find_stream_info(d->format.get(), nullptr);
  if (result < 0) return std::unexpected(openError(result));

  // The first audio stream is the soundtrack, as for every other reader of the file, not the
  // one the library would rank best (marked default, longer or richer).
  int index = -1;
  for (unsigned i = 0; i < d->format->nb_streams && index < 0; ++i) {
    if (d->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
      index = static_cast<int>(i);
  }
  if (index < 0) return std::unexpected(AudioError{AudioError::Kind::noAudioStream, {}});
  const AVCodecParameters& parameters = *d->format->streams[index]->codecpar;
  if (parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0)
    return std::unexpected(decodeError("the audio stream has no sample rate or no channels"));
  const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
  if (decoder == nullptr)
    return std::unexpected(decodeError("there is no decoder for the file's audio"));
  d->streamIndex = index;
  AVStream& stream = *d->format->streams[index];
  // Only the audio stream is read; the demuxer drops the packets of every other stream.
  for (unsigned i = 0; i < d->format->nb_streams; ++i) {
    if (static_cast<int>(i) != index) d->format->streams[i]->discard = AVDISCARD_ALL;
  }

  d->codec.reset(avcodec_alloc_context3(decoder));
  if (!d->codec) return std::unexpected(decodeError(AVERROR(ENOMEM)));
  result = avcodec_parameters_to_context(d->codec.get(), stream.codecpar);
  if (result < 0) return std::unexpected(decodeError(result));
  d->codec->pkt_timebase = stream.time_base;
  result = avcodec_open2(d->codec.get(), decoder, nullptr);
  if (result < 0) return std::unexpected(decodeError(result));

  // The stream's rate and channels are settled here, before any block: callers size their
  // work by the output format from the start.
  d->info = {d->codec->sample_rate, d->codec->ch_layout.nb_channels, decoder->name};
  if (d->info.sampleRate <= 0)
    return std::unexpected(decodeError("the audio stream has no sample rate"));
  if (d->info.channelCount <= 0)
    return std::unexpected(decodeError("the audio stream has no channels"));

  d->output.sampleRate = format.sampleRate > 0 ? format.sampleRate : d->info.sampleRate;
  d->output.channelCount = format.channelCount > 0 ? format.channelCount : d->info.channelCount;
  d->output.layout = format.layout;
  d->outputLayout = d->output.channelCount == d->info.channelCount
                        ? knownLayout(d->codec->ch_layout)
                        : ffmpeg::ChannelLayout::standard(d->output.channelCount);
  // Setting the resampler up now rejects an output format it can't make before any decoding;
  // a decoder that names its sample format only with the first frame is set up then.
  if (d->codec->sample_fmt != AV_SAMPLE_FMT_NONE) {
    auto made = d->setUpResampler(d->info.sampleRate, d->codec->sample_fmt,
                                  knownLayout(d->codec->ch_layout));
    if (!made) return std::unexpected(made.error());
  }

  d->duration = reportedDuration(*d->format, stream);
  if (stream.start_time != AV_NOPTS_VALUE) d->originTimestamp = stream.start_time;
  d->exactTimestamps = d->format->iformat != nullptr && hasExactTimestamps(*d->format->iformat);
  d->packet.reset(av_packet_alloc());
  d->frame.reset(av_frame_alloc());
  if (!d->packet || !d->frame) return std::unexpected(decodeError(AVERROR(ENOMEM)));
  return AudioDecoder(std::move(d));
}

AudioFormat AudioDecoder::outputFormat() const {
  return impl_ ? impl_->output : AudioFormat{};
}

AudioStreamInfo AudioDecoder::streamInfo() const {
  return impl_ ? impl_->info : AudioStreamInfo{};
}

std::optional<double> AudioDecoder::durationSeconds() const {
  return impl_ ? impl_->duration : std::nullopt;
}

std::expected<AudioBlock, AudioError> AudioDecoder::readBlock(std::stop_token stop) {
  if (!impl_) return AudioBlock{};
  Impl& d = *impl_;
  d.position += static_cast<std::int64_t>(d.filled);  // past the block handed out last
  d.filled = 0;
  while (true) {
    if (stop.stop_requested()) return std::unexpected(AudioError::cancelledError());
    if (d.stage == Impl::Stage::finished) return d.block();

    int result = avcodec_receive_frame(d.codec.get(), d.frame.get());
    if (result == 0) {
      d.decodedAny = true;
      int skip = 0;
      if (!d.positionKnown) {
        // The first frame after a seek by timestamp. When it doesn't say where it lies, or
        // lies past the target, count from the start instead.
        const std::optional<Impl::Landing> landed = d.landing(*d.frame);
        if (!landed || landed->position > d.seekTarget) {
          av_frame_unref(d.frame.get());
          if (auto reopened = reopenAt(d.seekTarget); !reopened)
            return std::unexpected(reopened.error());
          return readBlock(stop);
        }
        if (landed->skip == d.frame->nb_samples) {  // not one aligned sample in it
          av_frame_unref(d.frame.get());
          continue;
        }
        skip = landed->skip;
        d.position = landed->position;
        d.positionKnown = true;
      }
      auto converted = d.convert(*d.frame, skip);
      av_frame_unref(d.frame.get());
      if (!converted) return std::unexpected(converted.error());
      d.dropBeforeTarget();
      if (d.filled > 0) return d.block();
      continue;
    }
    if (result == AVERROR_EOF) {
      if (!d.positionKnown) {
        // A seek that found nothing to decode: look again from the start.
        if (auto reopened = reopenAt(d.seekTarget); !reopened)
          return std::unexpected(reopened.error());
        return readBlock(stop);
      }
      d.stage = Impl::Stage::finished;
      if (!d.decodedAny && d.rejectedPackets > 0)
        return std::unexpected(decodeError(d.lastRejection));
      if (auto drained = d.drainResampler(); !drained) return std::unexpected(drained.error());
      d.dropBeforeTarget();
      return d.block();
    }
    if (result == AVERROR_INVALIDDATA) {
      d.reject(result);
      continue;
    }
    if (result != AVERROR(EAGAIN)) return std::unexpected(decodeError(result));
    if (d.stage == Impl::Stage::draining)
      return std::unexpected(decodeError("the decoder stopped before the end"));

    // The decoder wants more input.
    result = av_read_frame(d.format.get(), d.packet.get());
    if (result == AVERROR_EOF) {
      avcodec_send_packet(d.codec.get(),
                          nullptr);  // enter draining: the decoder hands out what it holds
      d.stage = Impl::Stage::draining;
      continue;
    }
    if (result < 0) return std::unexpected(decodeError(result));
    if (d.packet->stream_index != d.streamIndex) {
      av_packet_unref(d.packet.get());
      continue;
    }
    result = avcodec_send_packet(d.codec.get(), d.packet.get());
    av_packet_unref(d.packet.get());
    if (result == AVERROR_INVALIDDATA) {
      d.reject(result);  // a damaged packet: skip it, as players do, and go on with the next
    } else if (result < 0) {
      return std::unexpected(decodeError(result));
    }
  }
}

std::expected<void, AudioError> AudioDecoder::seek(std::int64_t frame) {
  if (!impl_) return {};
  Impl& d = *impl_;
  const std::int64_t target = std::max<std::int64_t>(frame, 0);
  d.seekTarget = target;
  if (d.positionKnown) {
    const std::int64_t next = d.position + static_cast<std::int64_t>(d.filled);
    // Close ahead, or in a container without exact timestamps: read on and drop what lies
    // before the target.
    if (target >= next && (!d.exactTimestamps || target - next < d.output.sampleRate)) {
      d.position = next;
      d.filled = 0;
      return {};
    }
  }
  if (!d.exactTimestamps) return reopenAt(target);

  // Land a little early: a decoder needs the packets before a sample to rebuild it (overlapping
  // transforms, bit reservoirs, pre-roll), and the frames up to the target are dropped anyway.
  const AVStream& stream = *d.format->streams[d.streamIndex];
  const AVRational outputBase{1, d.output.sampleRate};
  const std::int64_t preroll = std::max<std::int64_t>(
      d.output.sampleRate / 10,
      av_rescale_q(stream.codecpar->seek_preroll, AVRational{1, d.info.sampleRate}, outputBase));
  const std::int64_t from = target - std::min(target, preroll);
  if (from == 0) return reopenAt(target);
  const std::int64_t timestamp =
      saturatingAdd(d.originTimestamp, av_rescale_q(from, outputBase, stream.time_base));
  if (avformat_seek_file(d.format.get(), d.streamIndex, INT64_MIN, timestamp, timestamp, 0) < 0)
    return reopenAt(target);
  d.restart();
  d.positionKnown = false;
  return {};
}

// Going back to the start through the container's own seek is not exact everywhere: some drop
// the packets that prime the decoder, or the samples a stream skips at its start. A fresh open
// reads exactly as the first read did.
std::expected<void, AudioError> AudioDecoder::reopenAt(std::int64_t frame) {
  auto fresh = open(impl_->path, impl_->output);
  if (!fresh) return std::unexpected(fresh.error());
  impl_ = std::move(fresh->impl_);
  impl_->seekTarget = frame;
  return {};
}

std::expected<void, AudioError> AudioDecoder::readAll(
    std::stop_token stop, const std::function<void(const AudioBlock&)>& onBlock) {
  while (true) {
    auto block = readBlock(stop);
    if (!block) return std::unexpected(block.error());
    if (block->empty()) return {};
    onBlock(*block);
  }
}

}  // namespace quorvale
