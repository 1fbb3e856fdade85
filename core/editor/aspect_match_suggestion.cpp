/*
 * Decides whether to offer another canvas size and names the two shapes involved. A suggestion
 * keeps the image size, the canvas it was made against and the offer; the names are worked out
 * from the first two on each call.
 */
#include "core/editor/aspect_match_suggestion.hpp"

#include <algorithm>

#include "core/base/hashing.hpp"
#include "core/editor/aspect_ratio_name.hpp"
#include "core/model/sequence_preset.hpp"

namespace quorvale {
namespace {
constexpr double nameTolerance = 0.01;
}

std::optional<AspectMatchSuggestion> AspectMatchSuggestion::suggest(PixelSize image,
                                                                    PixelSize canvas,
                                                                    double tolerance) {
  if (!SequencePreset::aspectDiffers(image.width, image.height, canvas.width, canvas.height,
                                     tolerance))
    return std::nullopt;
  // Passing the longer side lets the offer turn: a 4000 × 3000 image on a 1080 × 1920 canvas gives
  // 1920 × 1440.
  const PixelSize suggested = SequencePreset::sizeMatchingImage(
      image.width, image.height, std::max(canvas.width, canvas.height));
  // Shapes can differ while the fitted size still equals the canvas: a 16 × 9 image on a 16 × 16
  // canvas gives 16 × 16.
  if (suggested == canvas) return std::nullopt;
  return AspectMatchSuggestion{image, canvas, suggested};
}

std::string AspectMatchSuggestion::imageAspectName() const {
  return AspectRatioName::name(imageSize.width, imageSize.height, nameTolerance);
}

std::string AspectMatchSuggestion::canvasAspectName() const {
  return AspectRatioName::name(currentCanvas.width, currentCanvas.height, nameTolerance);
}

}  // namespace quorvale

std::size_t std::hash<quorvale::AspectMatchSuggestion>::operator()(
    const quorvale::AspectMatchSuggestion& s) const noexcept {
  return quorvale::hashValues(s.imageSize, s.currentCanvas, s.suggestedCanvas);
}
