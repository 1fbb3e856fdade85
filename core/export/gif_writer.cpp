#include "core/export/gif_writer.hpp"

#include <cgif.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

struct AttrDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
  void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

bool isOpaque(const PixelImage& frame) {
  for (std::int32_t y = 0; y < frame.height(); ++y) {
    const std::uint8_t* row = frame.row(y);
    for (std::int32_t x = 0; x < frame.width(); ++x)
      if (row[x * PixelImage::bytesPerPixel + 3] != 255) return false;
  }
  return true;
}

}  // namespace

// The open file and the quantiser settings; cgif is closed with it.
struct GIFWriter::Handle {
  CGIF* gif = nullptr;
  std::unique_ptr<liq_attr, AttrDeleter> attr;

  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }

  int close() {
    if (gif == nullptr) return CGIF_OK;
    const int result = cgif_close(gif);
    gif = nullptr;
    return result;
  }
};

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
  if (size.width < 1 || size.height < 1 || size.width > maximumSide || size.height > maximumSide)
    return std::unexpected(Failure::output);

  auto handle = std::make_unique<Handle>();
  handle->attr.reset(liq_attr_create());
  if (!handle->attr) return std::unexpected(Failure::output);

  CGIF_Config config{};
  config.path = path.c_str();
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
  if (frame.empty() || frame.width() != size_.width || frame.height() != size_.height)
    return std::unexpected(Failure::frameImage);
  paletteEntries_ = 0;  // until this frame is quantised, there is no last frame to repeat

  const std::int32_t width = frame.width();
  const std::int32_t height = frame.height();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * PixelImage::bytesPerPixel;

  // The quantiser weighs colours by their alpha; a GIF frame has none, so a picture that is
  // not opaque is flattened first: premultiplied colour is already the picture over black.
  std::vector<void*> rows(static_cast<std::size_t>(height));
  if (isOpaque(frame)) {
    for (std::int32_t y = 0; y < height; ++y)
      rows[static_cast<std::size_t>(y)] = const_cast<std::uint8_t*>(frame.row(y));
  } else {
    opaque_.resize(rowBytes * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
      std::uint8_t* out = opaque_.data() + rowBytes * static_cast<std::size_t>(y);
      std::memcpy(out, frame.row(y), rowBytes);
      for (std::size_t i = 3; i < rowBytes; i += PixelImage::bytesPerPixel) out[i] = 255;
      rows[static_cast<std::size_t>(y)] = out;
    }
  }

  liq_attr* attr = handle_->attr.get();
  const std::unique_ptr<liq_image, ImageDeleter> image(
      liq_image_create_rgba_rows(attr, rows.data(), width, height, 0.0));
  if (!image) return std::unexpected(Failure::frameImage);
  liq_result* quantised = nullptr;
  if (liq_image_quantize(image.get(), attr, &quantised) != LIQ_OK || quantised == nullptr)
    return std::unexpected(Failure::frameImage);
  const std::unique_ptr<liq_result, ResultDeleter> result(quantised);
  liq_set_dithering_level(result.get(), 1.0f);

  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  indices_.resize(pixels);
  if (liq_write_remapped_image(result.get(), image.get(), indices_.data(), pixels) != LIQ_OK)
    return std::unexpected(Failure::frameImage);

  const liq_palette* palette = liq_get_palette(result.get());
  if (palette == nullptr || palette->count < 1) return std::unexpected(Failure::frameImage);
  const unsigned count = std::min(palette->count, 256u);
  palette_.fill(0);
  for (unsigned i = 0; i < count; ++i) {
    palette_[i * 3] = palette->entries[i].r;
    palette_[i * 3 + 1] = palette->entries[i].g;
    palette_[i * 3 + 2] = palette->entries[i].b;
  }
  // A GIF colour table holds at least two colours; a frame of one colour gets a black spare.
  paletteEntries_ = static_cast<std::uint16_t>(std::max(count, 2u));
  return writeLastFrame();
}

std::expected<void, GIFWriter::Failure> GIFWriter::repeatLastFrame() {
  if (!handle_ || handle_->gif == nullptr) return std::unexpected(Failure::output);
  if (paletteEntries_ == 0) return std::unexpected(Failure::frameImage);
  return writeLastFrame();
}

std::expected<void, GIFWriter::Failure> GIFWriter::writeLastFrame() {
  CGIF_FrameConfig config{};
  config.pLocalPalette = palette_.data();
  config.numLocalPaletteEntries = paletteEntries_;
  config.pImageData = indices_.data();
  config.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
  // Only the rectangle that changed since the previous frame is stored (cgif compares the
  // colours, not the indices, so each frame may have its own palette); a repeated frame costs
  // a few bytes.
  config.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
  config.delay = delay_;
  // cgif copies the indices, so the buffer is reused for the next frame.
  if (cgif_addframe(handle_->gif, &config) != CGIF_OK) return std::unexpected(Failure::output);
  return {};
}

std::expected<void, GIFWriter::Failure> GIFWriter::finish() {
  if (!handle_ || handle_->gif == nullptr) return std::unexpected(Failure::output);
  if (handle_->close() != CGIF_OK) return std::unexpected(Failure::output);
  return {};
}

}  // namespace quorvale
