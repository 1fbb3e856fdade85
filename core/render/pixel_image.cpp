/*
 * Allocates reference-counted pixel buffers with aligned rows, and copies and compares them. Both
 * allocators and `duplicated` go through `allocateUninitialized`, which alone sets the size,
 * stride and identity. The identity counter is shared by all threads.
 */
#include "core/render/pixel_image.hpp"

#include <atomic>
#include <cstring>

namespace quorvale {

namespace {
std::atomic<std::uint64_t> lastIdentity{0};
}  // namespace

PixelImage PixelImage::allocate(std::int32_t width, std::int32_t height) {
  PixelImage image = allocateUninitialized(width, height);
  if (!image.empty()) std::memset(image.pixels_.get(), 0, image.byteCount());
  return image;
}

PixelImage PixelImage::allocateUninitialized(std::int32_t width, std::int32_t height) {
  PixelImage image;
  // A side of 0 or less gives the empty image, which keeps identity 0.
  if (width <= 0 || height <= 0) return image;
  image.width_ = width;
  image.height_ = height;
  // Adding 1 keeps 0 free for empty images; relaxed order is enough because only uniqueness
  // matters.
  image.identity_ = lastIdentity.fetch_add(1, std::memory_order_relaxed) + 1;
  // Rows start on 64-byte boundaries for the vectorised loops.
  image.stride_ = (static_cast<std::size_t>(width) * bytesPerPixel + 63) / 64 * 64;
  // Memory from the aligned `new` must go back through the aligned `delete`, hence the custom
  // deleter.
  image.pixels_ = std::shared_ptr<std::uint8_t[]>(
      new (std::align_val_t{64}) std::uint8_t[image.byteCount()],
      [](std::uint8_t* p) { operator delete[](p, std::align_val_t{64}); });
  // The bytes past each row's pixels are never written by anyone: keep them defined.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
  if (image.stride_ > rowBytes)
    for (std::int32_t y = 0; y < height; ++y)
      std::memset(image.row(y) + rowBytes, 0, image.stride_ - rowBytes);
  return image;
}

PixelImage PixelImage::duplicated() const {
  PixelImage copy = allocateUninitialized(width_, height_);
  // Equal widths give equal strides, so one copy covers all rows and their padding.
  if (!copy.empty()) std::memcpy(copy.pixels_.get(), pixels_.get(), byteCount());
  return copy;
}

bool operator==(const PixelImage& a, const PixelImage& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  // Covers copies sharing one buffer, and two empty images, whose pointers are both null.
  if (a.pixels_ == b.pixels_) return true;
  const std::size_t rowBytes = static_cast<std::size_t>(a.width_) * PixelImage::bytesPerPixel;
  for (std::int32_t y = 0; y < a.height_; ++y)
    if (std::memcmp(a.row(y), b.row(y), rowBytes) != 0) return false;
  return true;
}

}  // namespace quorvale
