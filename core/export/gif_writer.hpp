#pragma once

// Writes an animated GIF one frame at a time: each frame gets its own palette of at most 256
// colours (chosen by libimagequant, dithered) and goes to the file through cgif as soon as it
// is added, so memory stays that of a frame or two however long the GIF is. Frames may come
// already quantised, so that they can be quantised on other threads while this one writes.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/pixel_image.hpp"
#include "core/base/pixel_size.hpp"
#include "core/export/gif_frame_quantiser.hpp"

namespace quorvale {

class GIFWriter {
 public:
  // The sides a GIF can hold.
  static constexpr std::int64_t maximumSide = 65535;

  enum class Failure {
    frameImage,  // the picture could not be reduced to a palette
    output,      // the file could not be created or written
  };

  // The loop field for a GIF that plays `plays` times (0: for ever). Players repeat a GIF as
  // often as its application extension says *after* the first showing, so n plays are
  // written as n − 1 repeats (at most 65535), and a single play has no extension at all:
  // nothing (none) is written then.
  static std::optional<std::uint16_t> repeatCount(std::int64_t plays);

  // Creates the file at `path` for frames of `size` (each side 1…65535), each shown for
  // `delayCentiseconds` hundredths of a second (brought into 1…65535), playing `plays` times
  // (0: for ever). Fails with `output` when the size can't be stored or the file can't be
  // created.
  static std::expected<GIFWriter, Failure> create(const std::filesystem::path& path, PixelSize size,
                                                  std::int64_t delayCentiseconds,
                                                  std::int64_t plays);

  GIFWriter(GIFWriter&&) noexcept;
  GIFWriter& operator=(GIFWriter&&) noexcept;
  GIFWriter(const GIFWriter&) = delete;
  GIFWriter& operator=(const GIFWriter&) = delete;
  // Closes the file if `finish` was not called; what it holds then is not a whole GIF.
  ~GIFWriter();

  // Adds one frame: premultiplied RGBA of exactly the writer's size, drawn over black where
  // it is not opaque. Fails with `frameImage` for a picture of another size or one that can't
  // be quantised, with `output` when writing fails.
  std::expected<void, Failure> addFrame(const PixelImage& frame);
  // Adds one frame quantised beforehand, with an index for each pixel of the writer's size.
  // Fails with `frameImage` for another number of pixels or a palette of fewer than 2 entries,
  // with `output` when writing fails.
  std::expected<void, Failure> addFrame(GIFIndexedFrame frame);
  // Adds the last frame again without quantising it anew; the same as `addFrame` of it.
  // Fails with `frameImage` when no frame was added yet.
  std::expected<void, Failure> repeatLastFrame();
  // Writes the end of the file and closes it. Nothing can be added afterwards.
  std::expected<void, Failure> finish();

  PixelSize size() const { return size_; }

 private:
  struct Handle;
  GIFWriter(std::unique_ptr<Handle> handle, PixelSize size, std::uint16_t delay);

  std::expected<void, Failure> writeLastFrame();

  std::unique_ptr<Handle> handle_;
  PixelSize size_;
  std::uint16_t delay_ = 0;
  // Quantises the frames that come as pictures.
  GIFFrameQuantiser quantiser_;
  // The last frame as written; no palette entries before the first.
  GIFIndexedFrame last_;
};

}  // namespace quorvale
