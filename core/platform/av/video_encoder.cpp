#include "core/platform/av/video_encoder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "core/platform/av/ffmpeg_error.hpp"
#include "core/platform/system/processor_count.hpp"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

namespace quorvale {

namespace {

constexpr std::uint32_t fourCC(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

VideoEncoderError failure(std::string detail) {
  return {std::move(detail)};
}
VideoEncoderError failure(int code) {
  return {ffmpeg::errorText(code)};
}

// How each codec is set up: its pixel layout, the tag the container stores and the options of
// its encoder.
struct CodecSetup {
  AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
  std::uint32_t tag = 0;
};

CodecSetup setupFor(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::h264:
      return {AV_PIX_FMT_YUV420P, fourCC('a', 'v', 'c', '1')};
    case VideoCodec::hevc:
      return {AV_PIX_FMT_YUV420P, fourCC('h', 'v', 'c', '1')};
    case VideoCodec::proRes422:
      return {AV_PIX_FMT_YUV422P10LE, fourCC('a', 'p', 'c', 'n')};
    case VideoCodec::proRes4444:
      return {AV_PIX_FMT_YUV444P10LE, fourCC('a', 'p', '4', 'h')};
  }
  return {};
}

int hevcFrameThreads(std::int64_t cores) {
  // The HEVC library's own sizing for a pool of that many threads: more frames at once pay
  // only once each frame's rows keep a pool that large busy.
  if (cores >= 32) return 5;
  if (cores >= 16) return 4;
  if (cores >= 8) return 3;
  if (cores >= 4) return 2;
  return 1;
}

}  // namespace

std::string hevcThreadParameters() {
  const std::int64_t cores = activeProcessorCount();
  return fmt::format("pools={}:frame-threads={}", cores, hevcFrameThreads(cores));
}

int proResThreads() {
  // One per core. Each thread holds a frame and a context of its own, so a machine with very
  // many cores still keeps the frames in flight few.
  return static_cast<int>(std::min<std::int64_t>(activeProcessorCount(), 16));
}

int h264Threads() {
  // The library's own choice (one and a half threads per core, 40 frames of lookahead)
  // holds about 900 MiB at 1080p and is no faster than one thread per core with half the
  // lookahead, which holds about 600 MiB: the export's photos need the rest.
  // A machine that does not say how many cores it has keeps the library's choice (0).
  return static_cast<int>(std::min(std::thread::hardware_concurrency(), 16u));
}

std::string h264Parameters(const VideoEncoderSettings& settings) {
  // Where the bit rate is generous (about a fifth of a bit a pixel and more: the high quality at
  // any size), sub-pixel refinement 6 (rate-distortion mode decision in I and P frames, not in B
  // frames) and two reference frames instead of three cost about a quarter less of the
  // encoder's time and come out no worse by PSNR or SSIM at the same bit rate. Below that
  // the B frames need the finer decisions: at a tenth of a bit a pixel the preset's are worth
  // a fifth of a decibel, at a twentieth well over one. Trellis quantisation stays at the
  // preset's final-decision level at every rate: turning it off saves under a tenth of the
  // time and loses a tenth of a decibel.
  const double pixelsPerSecond =
      static_cast<double>(settings.width) * settings.height * settings.frameRate.fps();
  const bool generous =
      pixelsPerSecond > 0 && static_cast<double>(settings.bitRate) >= 0.18 * pixelsPerSecond;
  return generous ? "rc-lookahead=20:subme=6:ref=2" : "rc-lookahead=20";
}

struct VideoEncoder::Impl {
  ffmpeg::CodecContext codec;
  ffmpeg::Frame input;
  std::uint32_t tag = 0;
  std::int64_t frameDuration = 0;  // ticks; every frame of a movie lasts as long
  bool finished = false;           // the input ended
  bool drained = false;            // and every packet came out

  std::expected<void, VideoEncoderError> collect(
      std::vector<ffmpeg::Packet>& packets,
      std::size_t most = std::numeric_limits<std::size_t>::max()) {
    if (const int result =
            ffmpeg::receivePackets(codec.get(), packets, codec->time_base, frameDuration, most);
        result < 0)
      return std::unexpected(failure(result));
    return {};
  }
};

VideoEncoder::VideoEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoEncoder::VideoEncoder(VideoEncoder&&) noexcept = default;
VideoEncoder& VideoEncoder::operator=(VideoEncoder&&) noexcept = default;
VideoEncoder::~VideoEncoder() = default;

std::expected<VideoEncoder, VideoEncoderError> VideoEncoder::open(
    const VideoEncoderSettings& settings) {
  if (settings.width < 2 || settings.height < 2 || settings.width % 2 != 0 ||
      settings.height % 2 != 0)
    return std::unexpected(failure("the frame sides must be even and at least 2"));
  if (settings.timeScale < 1) return std::unexpected(failure("the time scale must be positive"));

  const std::string name(avCodecType(settings.codec));
  const AVCodec* encoder = avcodec_find_encoder_by_name(name.c_str());
  if (encoder == nullptr)
    return std::unexpected(failure(fmt::format("the encoder {} is not available", name)));

  auto d = std::make_unique<Impl>();
  d->codec.reset(avcodec_alloc_context3(encoder));
  d->input.reset(av_frame_alloc());
  if (!d->codec || !d->input) return std::unexpected(failure(AVERROR(ENOMEM)));

  const CodecSetup setup = setupFor(settings.codec);
  d->tag = setup.tag;
  AVCodecContext& context = *d->codec;
  context.width = settings.width;
  context.height = settings.height;
  context.pix_fmt = setup.pixelFormat;
  context.sample_aspect_ratio = {1, 1};
  context.time_base = {1, settings.timeScale};
  context.framerate = {static_cast<int>(settings.frameRate.numerator()),
                       static_cast<int>(settings.frameRate.denominator())};
  context.color_primaries = AVCOL_PRI_BT709;
  context.color_trc = AVCOL_TRC_BT709;
  context.colorspace = AVCOL_SPC_BT709;
  context.color_range = AVCOL_RANGE_MPEG;
  context.codec_tag = setup.tag;
  // Movie files keep the codec configuration in the track header.
  context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  ffmpeg::Dictionary options;
  switch (settings.codec) {
    case VideoCodec::h264:
    case VideoCodec::hevc:
      if (settings.bitRate < 1) return std::unexpected(failure("the bit rate must be positive"));
      // Both libraries take their rate in whole kilobits a second: less would read as none.
      context.bit_rate = std::max<std::int64_t>(settings.bitRate, 1000);
      context.gop_size = settings.keyframeInterval;
      if (settings.codec == VideoCodec::h264) {
        options.set("profile", "high");
        context.thread_count = h264Threads();
        options.set("x264-params", h264Parameters(settings));
      } else {
        options.set("profile", "main");
        // The codec context's thread count is the library's number of frame threads, one
        // unless told: the pool of worker threads and the frames encoded at once are sized
        // here instead. The library prints its own banner unless told otherwise.
        options.set("x265-params", fmt::format("keyint={}:{}:log-level=error",
                                               settings.keyframeInterval, hevcThreadParameters()));
      }
      break;
    case VideoCodec::proRes422:
    case VideoCodec::proRes4444:
      options.set("profile", settings.codec == VideoCodec::proRes422 ? "standard" : "4444");
      // One frame per thread: it scales further than slices of one frame, whose threads wait
      // for the slowest slice of every frame. The encoder holds a reference to each frame in
      // flight, so at most that many frames are held beyond the ones queued ahead of it.
      context.thread_count = proResThreads();
      context.thread_type = FF_THREAD_FRAME;
      break;
  }

  const int result = avcodec_open2(&context, encoder, &options.entries);
  if (result < 0) return std::unexpected(failure(result));
  // The ProRes encoder sets the tag of its profile itself; keep the one it chose.
  if (context.codec_tag != 0) d->tag = context.codec_tag;
  return VideoEncoder(std::move(d));
}

AVPixelFormat VideoEncoder::pixelFormat() const {
  return impl_->codec->pix_fmt;
}
AVRational VideoEncoder::timeBase() const {
  return impl_->codec->time_base;
}
std::uint32_t VideoEncoder::codecTag() const {
  return impl_->tag;
}

std::expected<void, VideoEncoderError> VideoEncoder::copyParameters(
    AVCodecParameters& parameters) const {
  const int result = avcodec_parameters_from_context(&parameters, impl_->codec.get());
  if (result < 0) return std::unexpected(failure(result));
  parameters.codec_tag = impl_->tag;
  return {};
}

std::expected<std::vector<ffmpeg::Packet>, VideoEncoderError> VideoEncoder::encode(
    const AVFrame& frame, std::int64_t pts, std::int64_t duration) {
  Impl& d = *impl_;
  if (d.finished) return std::unexpected(failure("the video was already finished"));
  // A new reference, so the caller's frame keeps its own timing and may be sent again (the
  // frames of a still clip are one picture).
  av_frame_unref(d.input.get());
  int result = av_frame_ref(d.input.get(), &frame);
  if (result < 0) return std::unexpected(failure(result));
  d.input->pts = pts;
  d.frameDuration = duration;
  d.input->pict_type = AV_PICTURE_TYPE_NONE;
  std::vector<ffmpeg::Packet> packets;
  result = avcodec_send_frame(d.codec.get(), d.input.get());
  av_frame_unref(d.input.get());
  if (result < 0) return std::unexpected(failure(result));
  if (auto collected = d.collect(packets); !collected) return std::unexpected(collected.error());
  return packets;
}

std::expected<std::vector<ffmpeg::Packet>, VideoEncoderError> VideoEncoder::drain(
    std::size_t most) {
  Impl& d = *impl_;
  std::vector<ffmpeg::Packet> packets;
  if (!d.finished) {
    d.finished = true;
    const int result = avcodec_send_frame(d.codec.get(), nullptr);
    if (result < 0 && result != AVERROR_EOF) return std::unexpected(failure(result));
  }
  if (d.drained || most == 0) return packets;
  if (auto collected = d.collect(packets, most); !collected)
    return std::unexpected(collected.error());
  if (packets.size() < most) d.drained = true;
  return packets;
}

std::expected<std::vector<ffmpeg::Packet>, VideoEncoderError> VideoEncoder::finish() {
  return drain(std::numeric_limits<std::size_t>::max());
}

}  // namespace quorvale
