/*
 * Checks when a suggestion is made and which size it offers, then the names and the hash. PrintTo
 * sits beside the type, outside the unnamed namespace, because GoogleTest finds it by
 * argument-dependent lookup.
 */
#include "core/editor/aspect_match_suggestion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <unordered_set>

namespace quorvale {

// Suggestions print their three sizes in failure messages.
static void PrintTo(const AspectMatchSuggestion& s, std::ostream* os) {
  *os << s.imageSize.description() << " on " << s.currentCanvas.description() << " → "
      << s.suggestedCanvas.description();
}

namespace {

TEST(AspectMatchSuggestion, OfferedOnlyForAnotherShape) {
  const PixelSize hd{1920, 1080};
  // 1366 × 768 is about 0.05 % away from 16:9, well within the 3 % allowed, while 4:3, at 1.33
  // against 1.78, is far outside. An image side of 0 or less, or a NaN tolerance, gives no
  // suggestion.
  const struct {
    PixelSize image, canvas;
    double tolerance;
    std::optional<PixelSize> want;
  } cases[] = {
      {{4000, 3000}, hd, 0.03, PixelSize{1920, 1440}},
      {{3000, 4000}, hd, 0.03, PixelSize{1440, 1920}},
      {{3840, 2160}, hd, 0.03, std::nullopt},
      {{1366, 768}, hd, 0.03, std::nullopt},
      {{0, 3000}, hd, 0.03, std::nullopt},
      {{4000, 0}, hd, 0.03, std::nullopt},
      {{-4000, -3000}, hd, 0.03, std::nullopt},
      {{4000, 3000}, hd, std::nan(""), std::nullopt},
      // The longer canvas side bounds the offer; a small photo is offered at its own size.
      {{800, 600}, hd, 0.03, PixelSize{800, 600}},
      {{4000, 3000}, {1080, 1920}, 0.03, PixelSize{1920, 1440}},
      // The offer equals the canvas: nothing to suggest.
      {{16, 9}, {16, 16}, 0.03, std::nullopt},
      // Broken canvases still get a valid offer.
      {{4000, 3000}, {0, 1080}, 0.03, PixelSize{1080, 810}},
      {{4000, 3000}, {-1920, -1}, 0.03, PixelSize{16, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.description() << " on " << c.canvas.description());
    std::optional<AspectMatchSuggestion> want;
    // The expected value carries the image and canvas too, so the comparison also checks that
    // suggest stores its inputs unswapped.
    if (c.want) want = AspectMatchSuggestion{c.image, c.canvas, *c.want};
    EXPECT_EQ(AspectMatchSuggestion::suggest(c.image, c.canvas, c.tolerance), want);
  }
}

TEST(AspectMatchSuggestion, NamesTheTwoShapes) {
  const auto s = AspectMatchSuggestion::suggest({4000, 3000}, {1920, 1080}, 0.03);
  // The lines below dereference the optional, so the test stops here if it is empty.
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->imageAspectName(), "4:3");
  EXPECT_EQ(s->canvasAspectName(), "16:9");
  EXPECT_EQ((AspectMatchSuggestion{{4000, 0}, {0, 0}, {16, 16}}.imageAspectName()), "\u2014");

  // The set needs both the hash and equality: the repeated value is kept once, and the different
  // one makes two.
  std::unordered_set<AspectMatchSuggestion> seen{*s, *s};
  seen.insert(AspectMatchSuggestion{{3000, 4000}, {1920, 1080}, {1440, 1920}});
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace quorvale
