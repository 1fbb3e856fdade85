#include "core/export/still_image_encoder.hpp"

#include <algorithm>
#include <cstdint>
#include <vips/vips8>

#include "core/platform/images/vips_runtime.hpp"

namespace quorvale::StillImageEncoder {

namespace {

// A still declares the usual 72 pixels per inch: without a resolution of its own, libvips
// writes one pixel per millimetre (25.4 per inch), which prints a frame a metre wide.
constexpr double pixelsPerMillimetre = 72.0 / 25.4;

// Tightly packed 8-bit pixels, as libvips reads memory.
struct Packed {
  std::vector<std::uint8_t> bytes;
  int bands = 3;
};

bool isOpaque(const PixelImage& picture) {
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    const std::uint8_t* row = picture.row(y);
    for (std::int32_t x = 0; x < picture.width(); ++x)
      if (row[x * PixelImage::bytesPerPixel + 3] != 255) return false;
  }
  return true;
}

// RGB: premultiplied colour is the picture over black, so alpha is dropped as it is.
Packed packRGB(const PixelImage& picture) {
  Packed packed;
  packed.bytes.resize(static_cast<std::size_t>(picture.width()) *
                      static_cast<std::size_t>(picture.height()) * 3);
  std::uint8_t* out = packed.bytes.data();
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    const std::uint8_t* row = picture.row(y);
    for (std::int32_t x = 0; x < picture.width(); ++x, out += 3)
      std::copy_n(row + x * PixelImage::bytesPerPixel, 3, out);
  }
  return packed;
}

// RGBA with straight alpha: each colour divided by its alpha, rounded to nearest.
Packed packStraightRGBA(const PixelImage& picture) {
  Packed packed;
  packed.bands = 4;
  packed.bytes.resize(static_cast<std::size_t>(picture.width()) *
                      static_cast<std::size_t>(picture.height()) * 4);
  std::uint8_t* out = packed.bytes.data();
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    const std::uint8_t* row = picture.row(y);
    for (std::int32_t x = 0; x < picture.width(); ++x, out += 4) {
      const std::uint8_t* in = row + x * PixelImage::bytesPerPixel;
      const unsigned alpha = in[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned straight = alpha == 0 ? 0u : (in[c] * 255u + alpha / 2) / alpha;
        out[c] = static_cast<std::uint8_t>(std::min(straight, 255u));
      }
      out[3] = in[3];
    }
  }
  return packed;
}

template <class Save>
std::optional<std::vector<char>> encode(const PixelImage& picture, const Packed& packed,
                                        Save save) {
  try {
    const vips::VImage image =
        vips::VImage::new_from_memory(const_cast<std::uint8_t*>(packed.bytes.data()),
                                      packed.bytes.size(), picture.width(), picture.height(),
                                      packed.bands, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()
                      ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                      ->set("xres", pixelsPerMillimetre)
                      ->set("yres", pixelsPerMillimetre));
    VipsBlob* blob = save(image);
    if (blob == nullptr) return std::nullopt;
    std::size_t length = 0;
    const auto* data = static_cast<const char*>(vips_blob_get(blob, &length));
    std::optional<std::vector<char>> bytes;
    if (data != nullptr) bytes.emplace(data, data + length);
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
  } catch (const vips::VError&) {
    vips_error_clear();
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<char>> png(const PixelImage& picture) {
  if (picture.empty() || !vipsIsReady()) return std::nullopt;
  const Packed packed = isOpaque(picture) ? packRGB(picture) : packStraightRGBA(picture);
  return encode(picture, packed, [](const vips::VImage& image) { return image.pngsave_buffer(); });
}

std::optional<std::vector<char>> jpeg(const PixelImage& picture, int quality) {
  if (picture.empty() || !vipsIsReady()) return std::nullopt;
  const int q = std::clamp(quality, 1, 100);
  return encode(picture, packRGB(picture), [q](vips::VImage image) {
    // The EXIF block libvips writes says "Uncalibrated" unless told; the pixels are sRGB.
    image.set("exif-ifd2-ColorSpace", "1 (sRGB, Short, 1 components, 2 bytes)");
    return image.jpegsave_buffer(vips::VImage::option()->set("Q", q));
  });
}

}  // namespace quorvale::StillImageEncoder
