#pragma once

// The renderer's pictures as Qt images, without copying: the QImage shares the PixelImage's
// pixels (premultiplied RGBA, sRGB) and keeps them alive until its last copy goes.

#include <QImage>

#include "core/base/pixel_image.hpp"

namespace quorvale::app {

// A null QImage for an empty picture.
QImage sharedQImage(const PixelImage& picture);

}  // namespace quorvale::app
