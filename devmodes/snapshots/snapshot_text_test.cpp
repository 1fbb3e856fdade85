/*
 * Compares whole strings, so a changed space, separator, escape or rounding in the snapshot texts
 * fails here.
 */
#include "devmodes/snapshots/snapshot_text.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes::snapshots {
namespace {

// Rounding goes to the nearest whole number, not towards zero: -4.6 gives -5 and 7.49 gives 7.
TEST(SnapshotText, RectanglesAreWholePointsOfTheNormalisedRectangle) {
  const struct {
    QRectF rect;
    const char* text;
  } cases[] = {
      {{10.4, 20.6, 300, 120}, "(10, 21, 300 \u00d7 120)"},
      {{0, 0, 0, 0}, "(0, 0, 0 \u00d7 0)"},
      // Counted from the other corner when the sides are negative.
      {{310, 140, -300, -120}, "(10, 20, 300 \u00d7 120)"},
      {{-4.6, 0.4, 12.6, 7.49}, "(-5, 0, 13 \u00d7 7)"},
  };
  for (const auto& c : cases) EXPECT_EQ(rectText(c.rect), c.text) << c.text;
}

TEST(SnapshotText, ErrorTextsQuoteTheirTextValues) {
  EXPECT_EQ(cannotCapture("03-bin-grid"), "cannotCapture(\"03-bin-grid\")");
  // Without the C++ escapes the input is a"b\c; its quote and its backslash each gain one
  // backslash.
  EXPECT_EQ(cannotCapture("a\"b\\c"), "cannotCapture(\"a\\\"b\\\\c\")");
  EXPECT_EQ(liveSwitchDiffers(3), "liveSwitchDiffers(3)");
  EXPECT_EQ(quotedList({}), "[]");
  EXPECT_EQ(quotedList({"/x/a", "/y \"b\""}), "[\"/x/a\", \"/y \\\"b\\\"\"]");
}

TEST(SnapshotText, TheIndexHasOneLinePerEntryEachEndedByALineFeed) {
  EXPECT_EQ(indexText({}), "\n");
  // The empty description keeps the dash and the space after it, and the repeated name stays a
  // line of its own, in the order given.
  EXPECT_EQ(indexText({{"01-a", "First"}, {"02-b", ""}, {"01-a", "Again"}}),
            "01-a.png \u2014 First\n02-b.png \u2014 \n01-a.png \u2014 Again\n");
}

}  // namespace
}  // namespace quorvale::devmodes::snapshots
