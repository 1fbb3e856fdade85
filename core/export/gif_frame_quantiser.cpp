/*
 * Turns one picture into palette indices by feeding its rows to libimagequant, remapping them
 * against the palette it chose, and copying out indices and colours. The library's image and
 * result objects live only for one call, while the attribute handle and the flattening buffer are
 * kept between calls, so one quantiser serves one call at a time. Every failure along the way ends
 * in an empty optional rather than an exception of its own.
 */
#include "core/export/gif_frame_quantiser.hpp"

#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>

namespace quorvale {

namespace {

struct ImageDeleter {
  void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// Stops at the first alpha byte that isn't 255, so only a fully opaque picture is read to its end.
bool isOpaque(const PixelImage& frame) {
  for (std::int32_t y = 0; y < frame.height(); ++y) {
    const std::uint8_t* row = frame.row(y);
    for (std::int32_t x = 0; x < frame.width(); ++x)
      if (row[x * PixelImage::bytesPerPixel + 3] != 255) return false;
  }
  return true;
}

}  // namespace

void GIFFrameQuantiser::AttrDeleter::operator()(liq_attr* attr) const {
  liq_attr_destroy(attr);
}

// Creation can yield null; the constructor doesn't report it, and quantise then returns none for
// every frame.
GIFFrameQuantiser::GIFFrameQuantiser() : attr_(liq_attr_create()) {}
GIFFrameQuantiser::GIFFrameQuantiser(GIFFrameQuantiser&&) noexcept = default;
GIFFrameQuantiser& GIFFrameQuantiser::operator=(GIFFrameQuantiser&&) noexcept = default;
GIFFrameQuantiser::~GIFFrameQuantiser() = default;

void GIFFrameQuantiser::keepOnThisThread() {
  // The runtime is the one libimagequant was built with and brought into the process; looked
  // up rather than linked, so that a libimagequant built without it simply has nothing to set.
  using SetThreads = void (*)(int);
  // The static makes the symbol lookup happen once per process, but the call below it sets the
  // count for the calling thread only, so each worker has to come through here itself.
  static const auto setThreads =
      reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (setThreads != nullptr) setThreads(1);
}

std::optional<GIFIndexedFrame> GIFFrameQuantiser::quantise(const PixelImage& frame) {
  if (!attr_ || frame.empty()) return std::nullopt;
  const std::int32_t width = frame.width();
  const std::int32_t height = frame.height();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * PixelImage::bytesPerPixel;

  // The quantiser weighs colours by their alpha; a GIF frame has none, so a picture that is
  // not opaque is flattened first: premultiplied colour is already the picture over black.
  std::vector<void*> rows(static_cast<std::size_t>(height));
  // The library takes non-const row pointers, hence the cast; an opaque picture is passed without
  // copying.
  if (isOpaque(frame)) {
    for (std::int32_t y = 0; y < height; ++y)
      rows[static_cast<std::size_t>(y)] = const_cast<std::uint8_t*>(frame.row(y));
  } else {
    // Each byte is overwritten below, so nothing of an earlier frame survives in the reused
    // buffer.
    opaque_.resize(rowBytes * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
      std::uint8_t* out = opaque_.data() + rowBytes * static_cast<std::size_t>(y);
      std::memcpy(out, frame.row(y), rowBytes);
      // Only alpha changes: half-transparent red, premultiplied to (128, 0, 0, 128), becomes (128,
      // 0, 0, 255).
      for (std::size_t i = 3; i < rowBytes; i += PixelImage::bytesPerPixel) out[i] = 255;
      rows[static_cast<std::size_t>(y)] = out;
    }
  }

  liq_attr* attr = attr_.get();
  const std::unique_ptr<liq_image, ImageDeleter> image(
      liq_image_create_rgba_rows(attr, rows.data(), width, height, 0.0));
  if (!image) return std::nullopt;
  liq_result* quantised = nullptr;
  if (liq_image_quantize(image.get(), attr, &quantised) != LIQ_OK || quantised == nullptr)
    return std::nullopt;
  const std::unique_ptr<liq_result, ResultDeleter> result(quantised);
  // Has to be set before the remapping below, which is where the dithering is applied.
  liq_set_dithering_level(result.get(), 1.0f);

  GIFIndexedFrame indexed;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  indexed.indices.resize(pixels);
  if (liq_write_remapped_image(result.get(), image.get(), indexed.indices.data(), pixels) != LIQ_OK)
    return std::nullopt;

  const liq_palette* palette = liq_get_palette(result.get());
  if (palette == nullptr || palette->count < 1) return std::nullopt;
  const unsigned count = std::min(palette->count, 256u);
  for (unsigned i = 0; i < count; ++i) {
    indexed.palette[i * 3] = palette->entries[i].r;
    indexed.palette[i * 3 + 1] = palette->entries[i].g;
    indexed.palette[i * 3 + 2] = palette->entries[i].b;
  }
  // With a single colour, count is 1 and 2 is stored; the second entry is still the zeros the
  // palette was initialised with.
  indexed.paletteEntries = static_cast<std::uint16_t>(std::max(count, 2u));
  return indexed;
}

}  // namespace quorvale
