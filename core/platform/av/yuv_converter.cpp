/*
 * Converts RGBA pixels to YUV by way of libswscale, keeping one scaler between calls. The factory
 * method only checks and stores the output settings, because the source size is not known until a
 * frame arrives. Each conversion checks the view, fetches a scaler for its size, allocates a
 * tagged output frame and wraps the caller's pixels in a borrowed input frame for the scaler to
 * read. The cached scaler changes during a conversion, so two threads need a converter each.
 * Failures come back as text in the `std::expected`.
 */
#include "core/platform/av/yuv_converter.hpp"

#include <limits>
#include <utility>

#include "core/platform/av/ffmpeg_error.hpp"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace quorvale {

namespace {

struct ScalerDeleter {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using Scaler = std::unique_ptr<SwsContext, ScalerDeleter>;

// 1.0 in the 16.16 fixed point that swscale takes for contrast and saturation, so both stay
// unchanged.
constexpr int fixedOne = 1 << 16;

// A source frame over the caller's pixels, which it neither copies nor frees: the scaler takes
// its own reference to the frame it converts, and a frame without a buffer would be copied.
struct BorrowedFrame {
  ffmpeg::Frame frame{av_frame_alloc()};

  explicit BorrowedFrame(const RGBAView& source) {
    if (!frame) return;
    const std::size_t bytes = source.stride * static_cast<std::size_t>(source.height);
    // The free callback does nothing, so dropping the last reference leaves the pixels with their
    // owner. The cast is needed because the call takes a mutable pointer; the read-only flag marks
    // the buffer as not writable.
    frame->buf[0] = av_buffer_create(
        const_cast<std::uint8_t*>(source.pixels), bytes, [](void*, std::uint8_t*) {}, nullptr,
        AV_BUFFER_FLAG_READONLY);
    // Emptying the frame lets the caller detect either failed allocation with one test of `frame`.
    if (frame->buf[0] == nullptr) {
      frame.reset();
      return;
    }
    frame->data[0] = frame->buf[0]->data;
    frame->linesize[0] = static_cast<int>(source.stride);
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = source.width;
    frame->height = source.height;
  }
};

}  // namespace

struct YUVConverter::Impl {
  int width = 0;
  int height = 0;
  AVPixelFormat format = AV_PIX_FMT_YUV420P;
  int threads = 1;
  Scaler scaler;
  int sourceWidth = 0;
  int sourceHeight = 0;

  // The scaler for sources of this size, made again only when the size changes.
  std::expected<SwsContext*, std::string> scalerFor(int w, int h) {
    // The stored size counts only while a scaler exists: a failed setup resets the scaler, so the
    // next call builds anew even for the same size. A 70x52 source after a 48x40 one replaces the
    // scaler.
    if (scaler && w == sourceWidth && h == sourceHeight) return scaler.get();
    const auto unavailable = [this] {
      scaler.reset();
      return std::unexpected(std::string("the pixel conversion is not available"));
    };
    // Set up option by option: the thread count has no place in the one-call setup.
    scaler.reset(sws_alloc_context());
    if (!scaler) return unavailable();
    SwsContext* s = scaler.get();
    if (av_opt_set_int(s, "srcw", w, 0) < 0 || av_opt_set_int(s, "srch", h, 0) < 0 ||
        av_opt_set_pixel_fmt(s, "src_format", AV_PIX_FMT_RGBA, 0) < 0 ||
        av_opt_set_int(s, "dstw", width, 0) < 0 || av_opt_set_int(s, "dsth", height, 0) < 0 ||
        av_opt_set_pixel_fmt(s, "dst_format", format, 0) < 0 ||
        av_opt_set_int(s, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, 0) <
            0 ||
        av_opt_set_int(s, "threads", threads, 0) < 0 || sws_init_context(s, nullptr, nullptr) < 0)
      return unavailable();
    // RGB in full range, YUV out with the BT.709 matrix in limited (video) range.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The table is passed once for the source and once for the output; the 1 and 0 after them are
    // their range flags, and the next 0 leaves brightness alone.
    if (sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, fixedOne, fixedOne) < 0) {
      scaler.reset();
      return std::unexpected(std::string("the BT.709 conversion is not available"));
    }
    sourceWidth = w;
    sourceHeight = h;
    return scaler.get();
  }
};

YUVConverter::YUVConverter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where `Impl` is complete, since `unique_ptr` must be able to delete it. A
// moved-from converter holds no `Impl` and must not be used until assigned again.
YUVConverter::YUVConverter(YUVConverter&&) noexcept = default;
YUVConverter& YUVConverter::operator=(YUVConverter&&) noexcept = default;
YUVConverter::~YUVConverter() = default;

std::expected<YUVConverter, std::string> YUVConverter::make(int width, int height,
                                                            AVPixelFormat format, int threads) {
  if (width < 1 || height < 1) return std::unexpected(std::string("the frame is empty"));
  if (threads < 1) return std::unexpected(std::string("the conversion needs a thread"));
  if (sws_isSupportedOutput(format) == 0)
    return std::unexpected(std::string("the pixel layout is not supported"));
  auto d = std::make_unique<Impl>();
  d->width = width;
  d->height = height;
  d->format = format;
  d->threads = threads;
  return YUVConverter(std::move(d));
}

// Copies the settings but not the scaler, so the two share no state and the new one builds its own
// at its first conversion.
YUVConverter YUVConverter::sibling() const {
  auto d = std::make_unique<Impl>();
  d->width = impl_->width;
  d->height = impl_->height;
  d->format = impl_->format;
  d->threads = impl_->threads;
  return YUVConverter(std::move(d));
}

std::expected<ffmpeg::Frame, std::string> YUVConverter::convert(const RGBAView& source) {
  Impl& d = *impl_;
  // A row needs four bytes a pixel: at width 32 a stride of 128 or 160 passes and 8 is refused.
  // The upper bound keeps the stride within the `int` of `linesize`.
  if (source.pixels == nullptr || source.width < 1 || source.height < 1 ||
      source.stride < static_cast<std::size_t>(source.width) * 4 ||
      source.stride > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected(std::string("the frame is empty"));
  auto scaler = d.scalerFor(source.width, source.height);
  if (!scaler) return std::unexpected(scaler.error());

  ffmpeg::Frame frame(av_frame_alloc());
  if (!frame) return std::unexpected(ffmpeg::errorText(AVERROR(ENOMEM)));
  frame->format = d.format;
  frame->width = d.width;
  frame->height = d.height;
  frame->color_primaries = AVCOL_PRI_BT709;
  frame->color_trc = AVCOL_TRC_BT709;
  frame->colorspace = AVCOL_SPC_BT709;
  frame->color_range = AVCOL_RANGE_MPEG;
  frame->sample_aspect_ratio = {1, 1};
  // Sizes the planes from the format, width and height, which must be set before it. An alignment
  // of 0 lets FFmpeg choose, so rows may end in padding.
  if (const int result = av_frame_get_buffer(frame.get(), 0); result < 0)
    return std::unexpected(ffmpeg::errorText(result));

  // Whole frames in and out: only then does the scaler spread the rows over its threads.
  const BorrowedFrame input(source);
  if (!input.frame) return std::unexpected(ffmpeg::errorText(AVERROR(ENOMEM)));
  if (sws_scale_frame(*scaler, frame.get(), input.frame.get()) < 0)
    return std::unexpected(std::string("the pixel conversion failed"));
  return frame;
}

}  // namespace quorvale
