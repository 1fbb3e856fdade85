#include "devmodes/selfcheck/exporting/gif_header.hpp"

#include <vips/vips.h>

#include <memory>

#include "core/platform/images/vips_runtime.hpp"

namespace quorvale::devmodes {

namespace {

struct ImageRelease {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImageHandle = std::unique_ptr<VipsImage, ImageRelease>;

std::optional<std::int64_t> positive(int value) {
  if (value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::expected<GIFHeader, std::string> readGIFHeader(const std::filesystem::path& file) {
  if (!vipsIsReady()) return std::unexpected(std::string("the image library is not available"));
  // Every page at once ("n" = -1), so the page count and height are the file's own; the
  // header alone is read here, no pixels.
  ImageHandle image(vips_image_new_from_file(file.c_str(), "n", -1, nullptr));
  if (!image) {
    std::string reason = vips_error_buffer();
    vips_error_clear();
    if (reason.empty()) reason = "the file can't be read as an image";
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return std::unexpected(reason);
  }
  GIFHeader header;
  header.frames = vips_image_get_n_pages(image.get());
  header.width = positive(vips_image_get_width(image.get()));
  header.height = positive(vips_image_get_page_height(image.get()));
  return header;
}

}  // namespace quorvale::devmodes
