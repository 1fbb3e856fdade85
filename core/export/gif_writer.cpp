/*
 * Writes an animated GIF through cgif, one frame at a time. Creation opens the file and fixes its
 * size, delay and looping; each picture is then quantised, or arrives already quantised, and is
 * kept as the last frame, from which both new and repeated frames are written. Finishing closes
 * the file and is the only step that reports whether closing worked. After that, or after a move
 * away, the writer answers further calls with an output failure.
 */
#include "core/export/gif_writer.hpp"

#include <cgif.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "core/base/numeric.hpp"

namespace quorvale {

// The open file; cgif is closed with it.
struct GIFWriter::Handle {
  CGIF* gif = nullptr;

  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // The result is dropped here, so a writer destroyed without finish gives no sign of a failed
  // close.
  ~Handle() { close(); }

  int close() {
    if (gif == nullptr) return CGIF_OK;
    const int result = cgif_close(gif);
    // Cleared whatever the result, so the destructor can't close the same pointer again after
    // finish.
    gif = nullptr;
    return result;
  }
};

// Converts total plays into repeats after the first: 3 plays give 2, and 65,537 or more give
// 65,535. None means no looping at all, which differs from 0.
std::optional<std::uint16_t> GIFWriter::repeatCount(std::int64_t plays) {
  if (plays <= 0) return std::uint16_t{0};  // for ever
  if (plays == 1) return std::nullopt;
  constexpr std::int64_t mostRepeats = std::numeric_limits<std::uint16_t>::max();
  return static_cast<std::uint16_t>(std::min(plays - 1, mostRepeats));
}

std::expected<GIFWriter, GIFWriter::Failure> GIFWriter::create(const std::filesystem::path& path,
                                                               PixelSize size,
                                                               std::int64_t delayCentiseconds,
                                                               std::int64_t plays) {
  // Checked before the sides are narrowed to 16 bits below.
  if (size.width < 1 || size.height < 1 || size.width > maximumSide || size.height > maximumSide)
    return std::unexpected(Failure::output);

  auto handle = std::make_unique<Handle>();

  CGIF_Config config{};
  config.path = path.c_str();
  // There is no global colour table because each frame brings its own palette.
  config.attrFlags = CGIF_ATTR_IS_ANIMATED | CGIF_ATTR_NO_GLOBAL_TABLE;
  config.width = static_cast<std::uint16_t>(size.width);
  config.height = static_cast<std::uint16_t>(size.height);
  if (const auto repeats = repeatCount(plays)) {
    config.numLoops = *repeats;
  } else {
    config.attrFlags |= CGIF_ATTR_NO_LOOP;
  }
  handle->gif = cgif_newgif(&config);
  if (handle->gif == nullptr) return std::unexpected(Failure::output);

  // Clamped before narrowing, as 65,536 would otherwise wrap round to a delay of 0.
  const auto delay = static_cast<std::uint16_t>(clamped<std::int64_t>(delayCentiseconds, 1, 65535));
  return GIFWriter(std::move(handle), size, delay);
}

GIFWriter::GIFWriter(std::unique_ptr<Handle> handle, PixelSize size, std::uint16_t delay)
    : handle_(std::move(handle)), size_(size), delay_(delay) {}

GIFWriter::GIFWriter(GIFWriter&&) noexcept = default;
GIFWriter& GIFWriter::operator=(GIFWriter&&) noexcept = default;
GIFWriter::~GIFWriter() = default;

std::expected<void, GIFWriter::Failure> GIFWriter::addFrame(const PixelImage& frame) {
  if (!handle_ || handle_->gif == nullptr) return std::unexpected(Failure::output);
  last_.paletteEntries = 0;  // until this frame is quantised, there is no last frame to repeat
  // The size was fixed when the file was opened, so a picture of another size is refused rather
  // than scaled.
  if (frame.empty() || frame.width() != size_.width || frame.height() != size_.height)
    return std::unexpected(Failure::frameImage);
  std::optional<GIFIndexedFrame> indexed = quantiser_.quantise(frame);
  if (!indexed) return std::unexpected(Failure::frameImage);
  return addFrame(std::move(*indexed));
}

// Takes frames quantised elsewhere, and is also the second half of the overload above.
std::expected<void, GIFWriter::Failure> GIFWriter::addFrame(GIFIndexedFrame frame) {
  if (!handle_ || handle_->gif == nullptr) return std::unexpected(Failure::output);
  // Cleared before the checks, so after a refused frame repeatLastFrame fails instead of showing
  // an older picture.
  last_.paletteEntries = 0;
  const auto pixels =
      static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height);
  // cgif gets a bare pointer to the indices without a length, so their number has to match the
  // canvas exactly.
  if (frame.indices.size() != pixels || frame.paletteEntries < 2 || frame.paletteEntries > 256)
    return std::unexpected(Failure::frameImage);
  last_ = std::move(frame);
  return writeLastFrame();
}

std::expected<void, GIFWriter::Failure> GIFWriter::repeatLastFrame() {
  if (!handle_ || handle_->gif == nullptr) return std::unexpected(Failure::output);
  if (last_.paletteEntries == 0) return std::unexpected(Failure::frameImage);
  return writeLastFrame();
}

// Callers have already made sure that the file is open and that the last frame holds a valid
// picture.
std::expected<void, GIFWriter::Failure> GIFWriter::writeLastFrame() {
  CGIF_FrameConfig config{};
  config.pLocalPalette = last_.palette.data();
  config.numLocalPaletteEntries = last_.paletteEntries;
  config.pImageData = last_.indices.data();
  config.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
  // Only the rectangle that changed since the previous frame is stored (cgif compares the
  // colours, not the indices, so each frame may have its own palette); a repeated frame costs
  // a few bytes.
  config.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
  config.delay = delay_;
  // cgif copies the indices, so the frame can go once the next one comes.
  if (cgif_addframe(handle_->gif, &config) != CGIF_OK) return std::unexpected(Failure::output);
  return {};
}

// A second call fails with an output failure, since the first leaves no open file, even when its
// close failed.
std::expected<void, GIFWriter::Failure> GIFWriter::finish() {
  if (!handle_ || handle_->gif == nullptr) return std::unexpected(Failure::output);
  if (handle_->close() != CGIF_OK) return std::unexpected(Failure::output);
  return {};
}

}  // namespace quorvale
