#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorvale {

// A picture in the renderer's working format: 8-bit RGBA, premultiplied alpha, sRGB, rows from
// top to bottom, each row `stride` bytes (at least width × 4). Cheap to copy: copies share the
// pixels, so a picture handed to another holder (the image cache, a finished frame) must not
// be written any more.
class PixelImage {
 public:
  static constexpr int bytesPerPixel = 4;

  PixelImage() = default;
  // A new picture of transparent black; sides below 1 give an empty picture.
  static PixelImage allocate(std::int32_t width, std::int32_t height);
  // The same without clearing the pixels (only the bytes past each row's end), for a picture
  // whose every pixel is written next: clearing a frame-sized picture costs as much as a pass
  // of compositing, on one core.
  static PixelImage allocateUninitialized(std::int32_t width, std::int32_t height);
  // The same, for a picture whose rows are written one after another over a long time (a
  // photo decoded as the file is read): a large one takes pages of its own that become
  // resident only as its rows are written, where reused pages would be resident whole from
  // the start.
  static PixelImage allocateForRows(std::int32_t width, std::int32_t height);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::size_t stride() const { return stride_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  std::size_t byteCount() const { return stride_ * static_cast<std::size_t>(height_); }
  // A number no other allocation of this process shares (0 for an empty picture); copies share
  // it. Since a shared picture is never written again, it names these pixels for as long as
  // anyone holds them, which lets caches of derived pictures key on it.
  std::uint64_t identity() const { return identity_; }

  std::uint8_t* row(std::int32_t y) {
    return pixels_.get() + stride_ * static_cast<std::size_t>(y);
  }
  const std::uint8_t* row(std::int32_t y) const {
    return pixels_.get() + stride_ * static_cast<std::size_t>(y);
  }
  std::uint8_t* data() { return pixels_.get(); }
  const std::uint8_t* data() const { return pixels_.get(); }
  std::span<const std::uint8_t> bytes() const { return {pixels_.get(), byteCount()}; }

  // Whether another picture holds these pixels too (so they must not be written). Only the
  // holder of the last copy can see false, and then no one else can make a copy meanwhile.
  bool sharesPixels() const { return pixels_.use_count() > 1; }
  // Expires when no copy of this picture is left.
  std::weak_ptr<const std::uint8_t[]> lifetime() const { return pixels_; }
  // A picture of the same pixels in storage of its own.
  PixelImage duplicated() const;

  // The RGBA bytes of one pixel (for tests and probes).
  const std::uint8_t* pixel(std::int32_t x, std::int32_t y) const {
    return row(y) + static_cast<std::size_t>(x) * bytesPerPixel;
  }

  // The bytes of the pixels that pictures of this process hold now, whoever made them.
  static std::int64_t heldBytes();
  // Large pictures' pages that no picture holds any more, kept for the next pictures of the
  // same size; and giving them back to the system (a burst of pictures is over).
  static std::int64_t bytesKeptForReuse();
  static void releaseKeptMemory();

  // Whether two pictures hold the same pixels (not the same storage).
  friend bool operator==(const PixelImage& a, const PixelImage& b);

 private:
  static PixelImage uninitialized(std::int32_t width, std::int32_t height, bool freshPages);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t stride_ = 0;
  std::uint64_t identity_ = 0;
  std::shared_ptr<std::uint8_t[]> pixels_;
};

}  // namespace quorvale
