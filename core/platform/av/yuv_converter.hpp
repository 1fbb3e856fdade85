#pragma once

// Turns rendered RGBA frames (sRGB, opaque) into the YUV frames a video encoder takes, with
// the BT.709 matrix in limited range, the frame tagged BT.709 throughout. A source of another
// size than the output is scaled to it. A converter may split each frame into horizontal bands
// converted on threads of its own, with the same result as on one. Use one converter from one
// thread at a time.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "core/platform/av/ffmpeg_handles.hpp"

namespace quorvale {

// 8-bit RGBA rows, top to bottom, `stride` bytes apart.
struct RGBAView {
  const std::uint8_t* pixels = nullptr;
  std::size_t stride = 0;
  int width = 0;
  int height = 0;
};

class YUVConverter {
 public:
  // For frames of `width` × `height` in `format` (a planar YUV layout), each converted on
  // `threads` threads (1: on the caller's alone).
  static std::expected<YUVConverter, std::string> make(int width, int height, AVPixelFormat format,
                                                       int threads = 1);

  YUVConverter(YUVConverter&&) noexcept;
  YUVConverter& operator=(YUVConverter&&) noexcept;
  ~YUVConverter();

  // Another converter for the same frames and as many threads, for another thread.
  YUVConverter sibling() const;

  // A new frame holding `source`; fails when no frame can be allocated or the source is empty.
  std::expected<ffmpeg::Frame, std::string> convert(const RGBAView& source);

 private:
  struct Impl;
  explicit YUVConverter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale
