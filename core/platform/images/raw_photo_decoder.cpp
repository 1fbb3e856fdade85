/*
 * Develops a camera RAW file held in memory into an RGBA picture, scaled down when a longest side
 * is asked for. LibRaw opens, unpacks, processes and renders the data in that order, and OpenCV
 * then shrinks the result and adds alpha. Failures up to reading the size count as not opening,
 * later ones as not decoding.
 */
#include "core/platform/images/raw_photo_decoder.hpp"

#include <libraw.h>

#include <algorithm>
#include <memory>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

using Kind = LoadError::Kind;

struct CloseRaw {
  void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};

// The rendered picture is a separate allocation from the LibRaw handle, so it needs its own
// release.
struct ClearDeveloped {
  void operator()(libraw_processed_image_t* image) const { libraw_dcraw_clear_mem(image); }
};

}  // namespace

// Keeps the proportions and never enlarges; a `maxSide` below 1 means no limit. For example, 6000
// × 4000 with 1500 gives 1500 × 1000.
FittedSides fittedSides(std::int64_t width, std::int64_t height, std::int64_t maxSide) {
  const std::int64_t longer = std::max(width, height);
  if (maxSide < 1 || longer <= maxSide || longer <= 0) return {width, height};
  const double scale = static_cast<double>(maxSide) / static_cast<double>(longer);
  const auto side = [&](std::int64_t s) {
    // The longer side takes `maxSide` exactly, free of rounding. The clamp keeps a thin picture
    // from losing its short side: 10000 × 3 with 100 would round to 100 × 0, and gives 100 × 1.
    return s == longer ? maxSide
                       : std::clamp<std::int64_t>(roundedToInt64(static_cast<double>(s) * scale), 1,
                                                  maxSide);
  };
  return {side(width), side(height)};
}

PhotoDecodeResult decodeCameraRaw(std::span<const std::uint8_t> bytes, std::int64_t maxSide) {
  if (bytes.empty()) return std::unexpected(Kind::cannotOpen);
  // No data-error callback: LibRaw would print to the standard error stream.
  const std::unique_ptr<libraw_data_t, CloseRaw> raw(
      libraw_init(LIBRAW_OPIONS_NO_DATAERR_CALLBACK));
  if (!raw) return std::unexpected(Kind::cannotOpen);
  // LibRaw only reads the buffer; its interface is not const-correct.
  if (libraw_open_buffer(raw.get(), const_cast<std::uint8_t*>(bytes.data()), bytes.size()) !=
      LIBRAW_SUCCESS) {
    return std::unexpected(Kind::cannotOpen);
  }
  const std::int64_t longer = std::max<std::int64_t>(raw->sizes.width, raw->sizes.height);
  if (raw->sizes.width <= 0 || raw->sizes.height <= 0) return std::unexpected(Kind::cannotOpen);
  // Checked before unpacking, so an oversized picture is refused before its pixels are developed.
  // The cast makes the product 64 bits wide.
  if (static_cast<std::int64_t>(raw->sizes.width) * raw->sizes.height > maximumDecodedPixels) {
    return std::unexpected(Kind::cannotDecode);
  }

  // These settings must be in place before the processing step that uses them. Half size is taken
  // only if it still reaches `maxSide`: with 1000, a longer side of 1999 halves to 1000 and
  // qualifies, while 1998 halves to 999 and is developed in full.
  libraw_output_params_t& params = raw->params;
  // Half size keeps one pixel of each 2 × 2 sensor block, rounded up.
  params.half_size = maxSide >= 1 && (longer + 1) / 2 >= maxSide ? 1 : 0;
  params.use_camera_wb = 1;
  params.output_color = 1;  // sRGB primaries
  params.output_bps = 8;
  params.gamm[0] = 1.0 / 2.4;  // the sRGB transfer curve
  params.gamm[1] = 12.92;
  if (libraw_unpack(raw.get()) != LIBRAW_SUCCESS) return std::unexpected(Kind::cannotDecode);
  if (libraw_dcraw_process(raw.get()) != LIBRAW_SUCCESS) return std::unexpected(Kind::cannotDecode);

  int error = LIBRAW_SUCCESS;
  // Turned by the file's orientation.
  const std::unique_ptr<libraw_processed_image_t, ClearDeveloped> developed(
      libraw_dcraw_make_mem_image(raw.get(), &error));
  // The code below reads the data as tightly packed 8-bit rows of one or three channels, so any
  // other layout, or a buffer too short for its stated sides, is refused here.
  if (!developed || error != LIBRAW_SUCCESS || developed->type != LIBRAW_IMAGE_BITMAP ||
      developed->bits != 8 || (developed->colors != 3 && developed->colors != 1) ||
      developed->width == 0 || developed->height == 0 ||
      developed->data_size <
          static_cast<std::size_t>(developed->width) * developed->height * developed->colors) {
    return std::unexpected(Kind::cannotDecode);
  }

  try {
    const int width = developed->width;
    const int height = developed->height;
    // Wraps LibRaw's buffer without copying it, so `developed` must outlive `full`, and `fitted`
    // too when no resize happens.
    const cv::Mat full(height, width, developed->colors == 3 ? CV_8UC3 : CV_8UC1, developed->data);
    const FittedSides sides = fittedSides(width, height, maxSide);
    cv::Mat fitted = full;
    if (sides.width != width || sides.height != height) {
      cv::resize(full, fitted,
                 cv::Size(static_cast<int>(sides.width), static_cast<int>(sides.height)), 0, 0,
                 cv::INTER_AREA);
    }
    PixelImage image = PixelImage::allocate(fitted.cols, fitted.rows);
    if (image.empty()) return std::unexpected(Kind::cannotDecode);
    // Written in place: the target already has the size and type asked for.
    cv::Mat target(image.height(), image.width(), CV_8UC4, image.data(), image.stride());
    // Also fills alpha with 255, so the picture is opaque.
    cv::cvtColor(fitted, target, developed->colors == 3 ? cv::COLOR_RGB2RGBA : cv::COLOR_GRAY2RGBA);
    // Had OpenCV allocated a new buffer for `target`, the pixels would have gone there and `image`
    // would lack them.
    if (target.data != image.data()) return std::unexpected(Kind::cannotDecode);
    return image;
  } catch (const cv::Exception&) {
    return std::unexpected(Kind::cannotDecode);
  } catch (const std::bad_alloc&) {
    return std::unexpected(Kind::cannotDecode);
  }
}

}  // namespace quorvale
