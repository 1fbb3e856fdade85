#include "core/editor/canvas_math.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>

namespace quorvale {

// Sizes print as "1920×1080" in failure messages.
static void PrintTo(const PixelSize& s, std::ostream* os) {
  *os << s.description();
}

namespace canvas_math_test {

using CanvasMath::resizedCanvas;
using Side = std::optional<std::int64_t>;
constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();

struct Case {
  PixelSize current;
  Side width, height;
  PixelSize want;
};

void expectCases(std::span<const Case> cases, bool locked) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.current.description() << " to " << (c.width ? std::to_string(*c.width) : "-")
                 << " × " << (c.height ? std::to_string(*c.height) : "-"));
    EXPECT_EQ(resizedCanvas(c.current, c.width, c.height, locked), c.want);
  }
}

TEST(CanvasMath, LockedResizeKeepsTheAspect) {
  const PixelSize hd{1920, 1080};
  const Case cases[] = {
      {hd, 1280, {}, {1280, 720}},
      {hd, 1001, {}, {1002, 564}},
      {hd, {}, 100, {178, 100}},
      {hd, 10, {}, {28, 16}},  // width to 16, the height 9 raised to 16 with the width scaled
      {hd, 8192, {}, {8192, 4608}},
      {hd, {}, 8192, {8192, 4608}},  // the width would pass 8192, so the height gives way
      {hd, 1280, 100, {1280, 720}},  // a typed width wins over a typed height
      {{1080, 1920}, 8192, {}, {4608, 8192}},
      {{1080, 1920}, {}, 9000, {4608, 8192}},
      {{1920, 0}, 640, {}, {640, 640}},  // no height counts as square
      {{1921, 1081}, {}, {}, {1922, 1082}},
      // Typed values outside the range are brought into it before the aspect is applied.
      {hd, -5, {}, {28, 16}},
      {hd, lowest, {}, {28, 16}},
      {hd, huge, {}, {8192, 4608}},
      {hd, {}, huge, {8192, 4608}},
      // A canvas far outside the range keeps as much of its aspect as the range allows.
      {{huge, 1}, 640, {}, {8192, 16}},
      {{huge, 1}, {}, 640, {8192, 16}},
      {{1, huge}, 640, {}, {16, 8192}},
      {{1, huge}, {}, 640, {16, 8192}},
      {{-1920, -1080}, 1280, {}, {1280, 720}},
  };
  expectCases(cases, true);
}

TEST(CanvasMath, FreeResizeTakesEachSideOnItsOwn) {
  const PixelSize hd{1920, 1080};
  const Case cases[] = {
      {hd, 1001, {}, {1002, 1080}},
      {hd, 17, {}, {18, 1080}},
      {hd, -5, {}, {16, 1080}},
      {hd, {}, 9000, {1920, 8192}},
      {hd, 640, 480, {640, 480}},
      {{1921, 1081}, {}, {}, {1922, 1082}},
      {{lowest, huge}, {}, {}, {16, 8192}},
  };
  expectCases(cases, false);

  // With the lock on, a canvas without a positive aspect is resized freely too.
  const Case noAspect[] = {
      {{0, 1080}, 1280, {}, {1280, 1080}},
      {{-1920, 1080}, {}, 720, {16, 720}},
      {{1920, -1080}, 1280, {}, {1280, 16}},
  };
  expectCases(noAspect, true);
}

// Whatever the canvas and the typed sides, the result is a valid canvas.
TEST(CanvasMath, EveryResultIsAValidCanvas) {
  const std::int64_t sides[] = {lowest, -1, 0, 1, 15, 17, 1001, 8191, 8193, 1 << 20, huge};
  for (bool locked : {false, true})
    for (std::int64_t w : sides)
      for (std::int64_t h : sides)
        for (Side typed : {Side{}, Side{lowest}, Side{3}, Side{4097}, Side{huge}})
          for (bool typedIsWidth : {false, true}) {
            const PixelSize r = resizedCanvas({w, h}, typedIsWidth ? typed : Side{},
                                              typedIsWidth ? Side{} : typed, locked);
            SCOPED_TRACE(testing::Message() << w << " × " << h << " locked " << locked);
            EXPECT_TRUE(r.width >= 16 && r.width <= 8192 && r.width % 2 == 0) << r.width;
            EXPECT_TRUE(r.height >= 16 && r.height <= 8192 && r.height % 2 == 0) << r.height;
          }
}

}  // namespace canvas_math_test
}  // namespace quorvale
