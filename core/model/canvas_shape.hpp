#pragma once

// The picture shapes a new project can start with, each a fixed canvas size that one of the
// named sequence presets also has.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"
#include "core/base/pixel_size.hpp"
#include "core/model/sequence_preset.hpp"

namespace quorvale {

enum class CanvasShape { landscape, vertical, square, portrait, uhd4K };

// Stored as its case name; unrecognised text reads as landscape. `caseNamed` accepts only the
// exact names.
template <>
struct EnumCases<CanvasShape> {
  using S = CanvasShape;
  static constexpr std::array cases{std::pair{S::landscape, std::string_view{"landscape"}},
                                    std::pair{S::vertical, std::string_view{"vertical"}},
                                    std::pair{S::square, std::string_view{"square"}},
                                    std::pair{S::portrait, std::string_view{"portrait"}},
                                    std::pair{S::uhd4K, std::string_view{"uhd4K"}}};
  static constexpr CanvasShape fallback = CanvasShape::landscape;
};

// A value that is none of the cases (a cast from an arbitrary number) is treated as landscape
// by every function below.

// The canvas in pixels: 1920 × 1080, 1080 × 1920, 1080 × 1080, 1080 × 1350, 3840 × 2160.
PixelSize size(CanvasShape shape);
// "Landscape", "Vertical", "Square", "Portrait", "4K UHD".
std::string_view title(CanvasShape shape);
// "16:9", "9:16", "1:1", "4:5", "4K".
std::string_view ratioText(CanvasShape shape);
// What the shape is for, one short phrase.
std::string_view summary(CanvasShape shape);
// The sequence preset of the same size.
const SequencePreset& preset(CanvasShape shape);

// The first shape (in `allCases` order) whose canvas is exactly this size; none for any other.
std::optional<CanvasShape> canvasShape(std::int64_t width, std::int64_t height);

}  // namespace quorvale
