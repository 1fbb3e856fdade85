#include "core/platform/images/oriented_image.hpp"

#include <opencv2/core.hpp>

namespace quorvale {

namespace {

cv::Mat matOf(const PixelImage& image) {
  // OpenCV only reads through this header when it is the source.
  return {image.height(), image.width(), CV_8UC4, const_cast<std::uint8_t*>(image.data()),
          image.stride()};
}

cv::Mat matOf(PixelImage& image) {
  return {image.height(), image.width(), CV_8UC4, image.data(), image.stride()};
}

}  // namespace

PixelImage orientedForDisplay(const PixelImage& stored, std::int64_t orientation) {
  if (orientation < 2 || orientation > 8 || stored.empty()) return stored;
  const bool swapsSides = orientation >= 5;
  PixelImage shown = swapsSides ? PixelImage::allocate(stored.height(), stored.width())
                                : PixelImage::allocate(stored.width(), stored.height());
  const cv::Mat from = matOf(stored);
  cv::Mat to = matOf(shown);
  // Every operation writes into `to` in place: it already has the size and type asked for.
  switch (orientation) {
    case 2:
      cv::flip(from, to, 1);
      break;
    case 3:
      cv::flip(from, to, -1);
      break;
    case 4:
      cv::flip(from, to, 0);
      break;
    case 5:
      cv::transpose(from, to);
      break;
    case 6:
      cv::rotate(from, to, cv::ROTATE_90_CLOCKWISE);
      break;
    case 7: {
      cv::Mat transposed;
      cv::transpose(from, transposed);
      cv::flip(transposed, to, -1);
      break;
    }
    case 8:
      cv::rotate(from, to, cv::ROTATE_90_COUNTERCLOCKWISE);
      break;
    default:
      break;
  }
  return shown;
}

}  // namespace quorvale
