/*
 * Holds the canvas shapes to a second, hand-written copy of their facts, so an accidental edit to
 * the real table shows up. Each row is followed through raw name, JSON, texts, preset and back
 * from its size to the shape. The remaining tests cover input that fits no shape: near-miss names,
 * other sizes and stray enum values.
 */
#include "core/model/canvas_shape.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale {
namespace {

using S = CanvasShape;

TEST(CanvasShape, CasesSizesTextsAndPresets) {
  // Fixes the order as well as the set of cases.
  EXPECT_EQ(allCases<S>(),
            (std::array{S::landscape, S::vertical, S::square, S::portrait, S::uhd4K}));
  static_assert(LenientRawEnum<S>);
  const struct {
    S shape;
    const char* raw;
    PixelSize size;
    const char* title;
    const char* ratio;
    const char* summary;
    // The preset identifier is not the raw name: the shape is stored as "uhd4K" while its preset
    // is "uhd4k".
    const char* presetID;
  } rows[] = {
      {S::landscape,
       "landscape",
       {1920, 1080},
       "Landscape",
       "16:9",
       "Widescreen video and TV",
       "hd1080"},
      {S::vertical,
       "vertical",
       {1080, 1920},
       "Vertical",
       "9:16",
       "Stories and short-form video",
       "vertical"},
      {S::square, "square", {1080, 1080}, "Square", "1:1", "Square feed posts", "square"},
      {S::portrait, "portrait", {1080, 1350}, "Portrait", "4:5", "Tall feed posts", "portrait"},
      {S::uhd4K, "uhd4K", {3840, 2160}, "4K UHD", "4K", "Big screens, room to reframe", "uhd4k"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.raw);
    EXPECT_EQ(rawValue(r.shape), r.raw);
    EXPECT_EQ(caseNamed<S>(r.raw), r.shape);
    EXPECT_EQ(toJson(r.shape), Json(r.raw));
    EXPECT_EQ(fromJson<S>(Json(r.raw)), r.shape);
    EXPECT_EQ(size(r.shape), r.size);
    EXPECT_EQ(title(r.shape), r.title);
    EXPECT_EQ(ratioText(r.shape), r.ratio);
    EXPECT_EQ(summary(r.shape), r.summary);
    const SequencePreset& p = preset(r.shape);
    EXPECT_EQ(p.id, r.presetID);
    // The preset carries its own width and height, so this catches a change made to only one of
    // the two.
    EXPECT_EQ((PixelSize{p.width, p.height}), r.size);
    // The shape is found again from its own canvas, as the welcome flow does when it reopens.
    EXPECT_EQ(canvasShape(r.size.width, r.size.height), r.shape);
  }
}

TEST(CanvasShape, ExactNamesOnlyWhenAskedLenientWhenRead) {
  // Near misses: wrong letter case, a ratio text in place of the name, nothing, and a leading
  // space.
  for (const char* text : {"Landscape", "uhd4k", "4K", "", " square"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(caseNamed<S>(text), std::nullopt);
    EXPECT_EQ(fromJson<S>(Json(text)), S::landscape);
  }
  // Leniency covers unknown text only; a number or an array is an error.
  EXPECT_FALSE(fromJson<S>(Json(1)).has_value());
  EXPECT_FALSE(fromJson<S>(Json::array()).has_value());
}

TEST(CanvasShape, NoShapeForAnyOtherSize) {
  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  const struct {
    // One pixel off, swapped sides, negated sides and the integer limits: nothing is rounded,
    // rotated or matched on one side alone.
    std::int64_t width, height;
  } sizes[] = {{1080, 1351}, {1350, 1080},   {1920, 1082}, {3840, 2159},  {1280, 720},
               {0, 0},       {-1920, -1080}, {huge, huge}, {lowest, 1080}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << " × " << s.height);
    EXPECT_EQ(canvasShape(s.width, s.height), std::nullopt);
  }
}

TEST(CanvasShape, ValueThatIsNoCaseActsAsLandscape) {
  // The enum's underlying type is int, so casting 57 is well defined although no case has that
  // value.
  const auto stray = static_cast<S>(57);
  EXPECT_EQ(size(stray), (PixelSize{1920, 1080}));
  EXPECT_EQ(title(stray), "Landscape");
  EXPECT_EQ(ratioText(stray), "16:9");
  EXPECT_EQ(summary(stray), "Widescreen video and TV");
  EXPECT_EQ(preset(stray).id, "hd1080");
}

}  // namespace
}  // namespace quorvale
