#include "core/render/pixel_image.hpp"

#include <cstring>

namespace quorvale {

PixelImage PixelImage::allocate(std::int32_t width, std::int32_t height) {
  PixelImage image;
  if (width <= 0 || height <= 0) return image;
  image.width_ = width;
  image.height_ = height;
  // Rows start on 64-byte boundaries for the vectorised loops.
  image.stride_ = (static_cast<std::size_t>(width) * bytesPerPixel + 63) / 64 * 64;
  image.pixels_ = std::shared_ptr<std::uint8_t[]>(new (std::align_val_t{64}) std::uint8_t[image.byteCount()](),
                                                  [](std::uint8_t* p) { operator delete[](p, std::align_val_t{64}); });
  return image;
}

bool operator==(const PixelImage& a, const PixelImage& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  if (a.pixels_ == b.pixels_) return true;
  const std::size_t rowBytes = static_cast<std::size_t>(a.width_) * PixelImage::bytesPerPixel;
  for (std::int32_t y = 0; y < a.height_; ++y)
    if (std::memcmp(a.row(y), b.row(y), rowBytes) != 0) return false;
  return true;
}

}  // namespace quorvale
