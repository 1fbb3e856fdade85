/*
 * Pins the exact text of each value form, then checks that reals survive a round trip. The first
 * test is a table whose rows are rendered while it is built and compared in one loop at the end.
 * The second parses the text back instead of comparing it with a fixed spelling.
 */
#include "devmodes/selfcheck/harness/value_forms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale::selfcheck {
namespace {

TEST(ValueForms, WritesEveryKindOfValueInItsForm) {
  struct Case {
    std::string written;
    std::string expected;
  };
  const std::optional<PixelSize> vertical = PixelSize{1080, 1920};
  const std::vector<std::string> none;
  // The reals sit on both sides of the notation limits: 0.0001 and 9999999999999998.0, the largest
  // double below 1e16, stay plain, while 1e-05 and 1e16 take an exponent. The text with a NUL is
  // given its length of 7, since a view made from the bare pointer would end after "a".
  const Case cases[] = {
      {realText(6.0), "6.0"},
      {realText(1785.6), "1785.6"},
      {realText(-1.0), "-1.0"},
      {realText(1e-05), "1e-05"},
      {realText(0.0001), "0.0001"},
      {realText(1e16), "1e+16"},
      {realText(9999999999999998.0), "9999999999999998.0"},
      {realText(0.0), "0.0"},
      {realText(0.1 + 0.2), "0.30000000000000004"},
      {realText(std::nan("")), "nan"},
      {realText(std::numeric_limits<double>::infinity()), "inf"},
      {realText(-std::numeric_limits<double>::infinity()), "-inf"},
      {formatted("{:.3f}", 0.0), "0.000"},
      {formatted("{:.3f}", 0.0123), "0.012"},
      {plainForm(144), "144"},
      {plainForm(std::int64_t{-3}), "-3"},
      {plainForm(false), "false"},
      {plainForm(PixelSize{1920, 1080}), "1920×1080"},
      {plainForm(FrameRate(30000, 1001)), "29.97 fps"},
      {optionalText(vertical), "Optional(1080×1920)"},
      {optionalText(std::optional<std::string>("Stop")), "Optional(\"Stop\")"},
      {optionalText(std::optional<int>()), "nil"},
      {listText(none), "[]"},
      {listText(std::vector<std::string>{"002", "003"}), "[\"002\", \"003\"]"},
      {quotedText(std::string_view("a\0b\tc\u0007d", 7)), "\"a\\0b\\tc\\u{7}d\""},
      {quotedText("say \"hi\" it's a\\b\n\r"), "\"say \\\"hi\\\" it\\'s a\\\\b\\n\\r\""},
      {quotedText("Sunrise 001.jpg — ×"), "\"Sunrise 001.jpg — ×\""},
      {rectText(0, 0, 950, 685), "(0.0, 0.0, 950.0, 685.0)"},
      {recordText("ImportSummary",
                  {field("added", 48), field("addedToTimeline", 48), field("duplicates", 0),
                   field("unsupported", 1), field("failed", 0)}),
       "ImportSummary(added: 48, addedToTimeline: 48, duplicates: 0, unsupported: 1, failed: 0)"},
      {recordText(std::string(coreModule) + "AspectMatchSuggestion",
                  {field("imageSize", PixelSize{2048, 1536}),
                   field("currentCanvas", PixelSize{1920, 1080}),
                   field("suggestedCanvas", PixelSize{1920, 1440})}),
       "QuorvaleKit.AspectMatchSuggestion(imageSize: 2048×1536, currentCanvas: 1920×1080, "
       "suggestedCanvas: 1920×1440)"},
      {qualifiedCase(coreModule, "ProjectTemplate", "slideshow"),
       "QuorvaleKit.ProjectTemplate.slideshow"},
      {caseText("exporting"), "exporting"},
      {caseText("failed", {field("message", "No room"), field("suggestion", "Free space")}),
       "failed(message: \"No room\", suggestion: \"Free space\")"},
  };
  // A failed expectation does not stop the loop, so one run reports each row that differs.
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(ValueForms, ShortestRealsReadBackAsTheSameNumber) {
  // The first four values are written plainly (123456.789e-9 is about 0.000123, just above the
  // limit) and the last two with an exponent.
  for (const double value : {1785.6, 0.1, 1.0 / 3.0, 123456.789e-9, 2.5e20, -7.25e-300}) {
    const std::string text = realText(value);
    // The comparison is exact on purpose: a tolerance would hide a lost last digit.
    EXPECT_EQ(std::stod(text), value) << text;
  }
}

}  // namespace
}  // namespace quorvale::selfcheck
