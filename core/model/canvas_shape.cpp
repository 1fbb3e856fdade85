/*
 * Keeps all facts about the canvas shapes in one constant table and answers lookups from it. Going
 * from a shape to its facts passes through one helper that falls back to the first row, while
 * going from a pixel size to a shape has no fallback. A compile-time check ties the rows to the
 * enum's case list.
 */
#include "core/model/canvas_shape.hpp"

#include <algorithm>

namespace quorvale {
namespace {

struct ShapeFacts {
  CanvasShape shape;
  PixelSize size;
  std::string_view title;
  std::string_view ratioText;
  std::string_view summary;
  // Held as a function, so the preset is fetched on demand and the table can stay a compile-time
  // constant.
  const SequencePreset& (*preset)();
};

using S = CanvasShape;

// In `allCases` order; the first row also stands for values that are no case at all.
constexpr std::array<ShapeFacts, 5> table{{
    {S::landscape,
     {1920, 1080},
     "Landscape",
     "16:9",
     "Widescreen video and TV",
     &SequencePreset::hd1080},
    {S::vertical,
     {1080, 1920},
     "Vertical",
     "9:16",
     "Stories and short-form video",
     &SequencePreset::vertical},
    {S::square, {1080, 1080}, "Square", "1:1", "Square feed posts", &SequencePreset::square},
    {S::portrait, {1080, 1350}, "Portrait", "4:5", "Tall feed posts", &SequencePreset::portrait},
    {S::uhd4K,
     {3840, 2160},
     "4K UHD",
     "4K",
     "Big screens, room to reframe",
     &SequencePreset::uhd4k},
}};

// A missing or misplaced row stops the build. Sizes are compared first so the loop never indexes
// past either array.
static_assert(
    [] {
      const auto cases = allCases<CanvasShape>();
      if (cases.size() != table.size()) return false;
      for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].shape != cases[i]) return false;
      return true;
    }(),
    "the table follows the order of the cases");

const ShapeFacts& facts(CanvasShape shape) {
  const auto it = std::ranges::find(table, shape, &ShapeFacts::shape);
  return it != table.end() ? *it : table.front();
}

}  // namespace

PixelSize size(CanvasShape shape) {
  return facts(shape).size;
}
std::string_view title(CanvasShape shape) {
  return facts(shape).title;
}
std::string_view ratioText(CanvasShape shape) {
  return facts(shape).ratioText;
}
std::string_view summary(CanvasShape shape) {
  return facts(shape).summary;
}
const SequencePreset& preset(CanvasShape shape) {
  return facts(shape).preset();
}

std::optional<CanvasShape> canvasShape(std::int64_t width, std::int64_t height) {
  const PixelSize wanted{width, height};
  // Both sides must match exactly: 1080 × 1350 gives portrait, 1350 × 1080 gives nothing.
  const auto it = std::ranges::find(table, wanted, &ShapeFacts::size);
  if (it == table.end()) return std::nullopt;
  return it->shape;
}

}  // namespace quorvale
