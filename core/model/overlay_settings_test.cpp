/*
 * Pins down how burn-in and watermark settings are read from JSON, written back, hashed and kept
 * in range. The table-driven tests print the input of a failing row; the others build values in
 * code to check the round trip and the clamping of non-finite numbers.
 */
#include "core/model/overlay_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace overlay_settings_test {

const double nan = std::nan("");

// Size is held to 0.01 through 0.3, so 0.5 reads as 0.3 and 0 as 0.01. A value of the wrong type
// takes the default, whereas a position that is text but unknown, such as "middle", becomes
// bottom, not the default bottomLeft.
TEST(BurnIn, ReadsDefaultsClampsAndPositions) {
  const BurnIn defaults;
  const struct {
    const char* json;
    BurnIn want;
  } cases[] = {
      {R"({})", {"{filename}", OverlayPosition::bottomLeft, 0.035, RGBA::white(), true}},
      {R"({"size":0.5})", {"{filename}", OverlayPosition::bottomLeft, 0.3, RGBA::white(), true}},
      {R"({"size":0})", {"{filename}", OverlayPosition::bottomLeft, 0.01, RGBA::white(), true}},
      {R"({"position":3})", defaults},
      {R"({"position":"middle"})",
       {"{filename}", OverlayPosition::bottom, 0.035, RGBA::white(), true}},
      {R"({"template":"{frame} of {index}","position":"topRight","size":0.1,
           "color":{"red":1,"green":0,"blue":0},"backing":false})",
       {"{frame} of {index}", OverlayPosition::topRight, 0.1, RGBA(1, 0, 0), false}},
      {R"({"template":4,"size":"big","color":"red","backing":"no"})", defaults},
  };
  // Comparing the result with a plain value also fails if decoding returned an error, so has_value
  // needs no check of its own.
  for (const auto& c : cases) EXPECT_EQ(fromJson<BurnIn>(Json::parse(c.json)), c.want) << c.json;
  EXPECT_FALSE(fromJson<BurnIn>(Json::parse(R"("{filename}")")).has_value());
}

// Matching is case-sensitive and needs the closing brace, so "{Frame}" and "{frame" do not count
// as tokens.
TEST(BurnIn, VariesPerFrameOnlyForFrameAndTimecodeTokens) {
  const struct {
    const char* text;
    bool varies;
  } cases[] = {
      {"{filename}", false},
      {"{date} {time} {index}", false},
      {"TC {timecode}", true},
      {"#{frame}", true},
      {"{Frame}", false},
      {"{frame", false},
      {"", false},
  };
  for (const auto& c : cases) {
    BurnIn b;
    b.templateText = c.text;
    EXPECT_EQ(b.variesPerFrame(), c.varies) << c.text;
  }
  EXPECT_EQ(BurnIn::tokens.front(), "{filename}");
  EXPECT_EQ(BurnIn::tokens.back(), "{index}");
}

// Size may go up to 1 here, unlike the burn-in's 0.3, and opacity is held to 0 through 1.
TEST(Watermark, ReadsDefaultsAndClamps) {
  const struct {
    const char* json;
    Watermark want;
  } cases[] = {
      {R"({})", {"", std::nullopt, 0.6, OverlayPosition::bottomRight, 0.04}},
      {R"({"size":0,"opacity":2})", {"", std::nullopt, 1, OverlayPosition::bottomRight, 0.01}},
      {R"({"size":2,"opacity":-1})", {"", std::nullopt, 0, OverlayPosition::bottomRight, 1}},
      {R"({"position":"Center"})", {"", std::nullopt, 0.6, OverlayPosition::bottom, 0.04}},
      {R"({"position":null,"imagePath":9})",
       {"", std::nullopt, 0.6, OverlayPosition::bottomRight, 0.04}},
      {R"({"text":"© Studio","imagePath":"/logo.png","opacity":0.3,"position":"topLeft",
           "size":0.2})",
       {"© Studio", "/logo.png", 0.3, OverlayPosition::topLeft, 0.2}},
  };
  for (const auto& c : cases) EXPECT_EQ(fromJson<Watermark>(Json::parse(c.json)), c.want) << c.json;
}

// An empty object makes a present overlay with default members, while a number, null, array or
// string makes none.
TEST(Overlays, UnreadableMembersAreAbsent) {
  const struct {
    const char* json;
    bool burnIn;
    bool watermark;
  } cases[] = {
      {R"({})", false, false},
      {R"({"burnIn":7})", false, false},
      {R"({"burnIn":null,"watermark":[]})", false, false},
      {R"({"burnIn":{},"watermark":"x"})", true, false},
      {R"({"watermark":{"text":"a"}})", false, true},
  };
  for (const auto& c : cases) {
    const auto o = fromJson<OverlaySettings>(Json::parse(c.json));
    // Must stop the test on failure, since the next lines dereference o.
    ASSERT_TRUE(o.has_value()) << c.json;
    EXPECT_EQ(o->burnIn.has_value(), c.burnIn) << c.json;
    EXPECT_EQ(o->watermark.has_value(), c.watermark) << c.json;
  }
  EXPECT_FALSE(fromJson<OverlaySettings>(Json::parse("[]")).has_value());
}

TEST(Overlays, WriteOnlyPresentMembersAndRoundTrip) {
  EXPECT_EQ(toJson(OverlaySettings{}), Json::object());

  const OverlaySettings both{
      BurnIn{"{timecode}", OverlayPosition::top, 0.05, RGBA(0.2, 0.4, 0.6, 0.8), false},
      Watermark{"mark", "/w.png", 0.5, OverlayPosition::left, 0.25}};
  const Json json = toJson(both);
  // Five members: backing is written even when false.
  EXPECT_EQ(json["burnIn"].size(), 5u);
  EXPECT_EQ(json["burnIn"]["template"], "{timecode}");
  EXPECT_EQ(json["watermark"].size(), 5u);
  // Goes through text, not just the tree, so the printed numbers must also read back exactly.
  EXPECT_EQ(fromJson<OverlaySettings>(Json::parse(json.dump())), both);

  const OverlaySettings textOnly{both.burnIn,
                                 Watermark{"mark", std::nullopt, 0.5, OverlayPosition::left, 0.25}};
  EXPECT_FALSE(toJson(textOnly)["watermark"].contains("imagePath"));
  EXPECT_NE(textOnly, both);

  const std::hash<OverlaySettings> hash;
  EXPECT_EQ(hash(both), hash(OverlaySettings(both)));
  // Different values may share a hash in general; these fixed ones check that the image path and
  // the burn-in's presence take part.
  EXPECT_NE(hash(textOnly), hash(both));
  EXPECT_NE(hash(OverlaySettings{both.burnIn, std::nullopt}),
            hash(OverlaySettings{std::nullopt, std::nullopt}));
}

TEST(Overlays, NumbersFromCodeStayInRange) {
  // Clamping applies on construction and on later assignment alike: NaN becomes the lower bound
  // and infinity the upper.
  BurnIn b{"x", OverlayPosition::top, nan, RGBA::white(), true};
  EXPECT_EQ(b.size, 0.01);
  b.size = std::numeric_limits<double>::infinity();
  EXPECT_EQ(b.size, 0.3);

  Watermark w{"x", std::nullopt, nan, OverlayPosition::top, nan};
  EXPECT_EQ(w.opacity, 0.0);
  EXPECT_EQ(w.size, 0.01);
  w.opacity = 7;
  w.size = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(w.opacity, 1.0);
  EXPECT_EQ(w.size, 0.01);

  const OverlaySettings o{b, w};
  // JSON has no NaN or infinity and the library prints them as null, so a "null" in the text would
  // reveal an unclamped number.
  const std::string text = toJson(o).dump();
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  EXPECT_EQ(fromJson<OverlaySettings>(Json::parse(text)), o);
}

}  // namespace overlay_settings_test
}  // namespace quorvale
