#pragma once

// Whether to offer giving the canvas the first imported photo's aspect, and with which size.

#include <functional>
#include <optional>
#include <string>

#include "core/base/pixel_size.hpp"

namespace quorvale {

struct AspectMatchSuggestion {
  PixelSize imageSize;        // the photo the suggestion is made for
  PixelSize currentCanvas;    // the canvas when it was made
  PixelSize suggestedCanvas;  // the canvas offered

  // A suggestion when the photo has two positive sides, its aspect differs from the canvas's
  // by more than `tolerance` (a share), and the canvas with the photo's aspect (no larger than
  // the current longer side) is not the current one.
  static std::optional<AspectMatchSuggestion> suggest(PixelSize image, PixelSize canvas,
                                                      double tolerance);

  std::string imageAspectName() const;   // at tolerance 0.01
  std::string canvasAspectName() const;  // at tolerance 0.01

  bool operator==(const AspectMatchSuggestion&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::AspectMatchSuggestion> {
  std::size_t operator()(const quorvale::AspectMatchSuggestion& s) const noexcept;
};
