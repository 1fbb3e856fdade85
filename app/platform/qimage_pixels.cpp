#include "app/platform/qimage_pixels.hpp"

#include <utility>

namespace quorvale::app {

QImage sharedQImage(const PixelImage& picture) {
  if (picture.empty()) return {};
  auto* holder = new PixelImage(picture);
  return QImage(
      // The read-only form: a painter on the QImage copies first, never writes shared pixels.
      std::as_const(*holder).data(), holder->width(), holder->height(),
      static_cast<qsizetype>(holder->stride()), QImage::Format_RGBA8888_Premultiplied,
      [](void* info) { delete static_cast<PixelImage*>(info); }, holder);
}

}  // namespace quorvale::app
