/*
 * Checks that SequenceSettings keeps its ranges however a value gets in, and that its JSON form is
 * tolerant to read and complete to write. The members clamp by themselves, so the same inputs are
 * sent through construction, assignment, setSize and JSON and must come out alike. The defaults
 * are fixed in one test and tied there to reading an empty object, which the tests of lenient
 * reading then build on. Equality and hashing come last, each with a single member changed.
 */
#include "core/model/sequence_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

TEST(SequenceSettings, SideRuleEverywhereASideEnters) {
  // Covers both limits from either side: 15 rises to 16 while 16 stays, 8189 becomes 8190, and
  // 8191 rounds up to exactly 8192. The 64-bit extremes must clamp without overflowing on the way
  // to an even number.
  const struct {
    std::int64_t in;
    std::int64_t out;
  } cases[] = {
      {17, 18},         {1921, 1922},   {1920, 1920}, {16, 16},     {15, 16},
      {0, 16},          {-4, 16},       {8190, 8190}, {8191, 8192}, {9000, 8192},
      {int64Max, 8192}, {int64Min, 16}, {8189, 8190}, {18, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SequenceSettings::clampedSide(c.in), c.out);
    EXPECT_EQ(SequenceSettings::clampedSide(c.out), c.out);  // idempotent

    SequenceSettings s{c.in, c.in};
    EXPECT_EQ(s.width, c.out);
    EXPECT_EQ(s.height, c.out);
    // Starting again from the defaults keeps the result of one way in from passing as the result
    // of the next.
    s = SequenceSettings{};
    s.width = c.in;
    s.height = c.in;
    EXPECT_EQ(s.size(), (PixelSize{c.out, c.out}));
    s = SequenceSettings{};
    // The fixed height of 1081 must become 1082 whatever the width is, which shows that the sides
    // are handled separately.
    s.setSize({c.in, 1081});
    EXPECT_EQ(s.size(), (PixelSize{c.out, 1082}));

    Json json = toJson(SequenceSettings{});
    // Replaces only the width in otherwise valid JSON, so the clamping seen is that of reading.
    json["width"] = c.in;
    EXPECT_EQ(fromJson<SequenceSettings>(json)->width, c.out);
  }
}

TEST(SequenceSettings, CountsAndAmountKeepTheirRanges) {
  // Values go by position, so this list has to follow the order in which the struct declares its
  // members. Four are out of range: the clip length of 0, the motion amount of 1.5 and the two
  // negative fades.
  SequenceSettings s{1920,
                     1080,
                     FrameRate(24, 1),
                     0,
                     FitMode::fill,
                     Background::defaultBlur(),
                     Transition{},
                     true,
                     MotionStyle::random,
                     1.5,
                     -3,
                     -1};
  EXPECT_EQ(s.defaultClipFrames, 1);
  EXPECT_EQ(s.autoMotionAmount, 1.0);
  EXPECT_EQ(s.fadeInFrames, 0);
  EXPECT_EQ(s.fadeOutFrames, 0);
  EXPECT_EQ(s.defaultFit, FitMode::fill);  // the rest is stored unchanged
  EXPECT_EQ(s.frameRate, FrameRate(24, 1));

  // The limits hold for later assignments as well, not just at construction.
  s.defaultClipFrames = -5;
  EXPECT_EQ(s.defaultClipFrames, 1);
  s.autoMotionAmount = -0.2;
  EXPECT_EQ(s.autoMotionAmount, 0.0);
  // NaN has no place in the range and ends up at the lower bound.
  s.autoMotionAmount = std::nan("");
  EXPECT_EQ(s.autoMotionAmount, 0.0);
  s.autoMotionAmount = 0.6;
  EXPECT_EQ(s.autoMotionAmount, 0.6);
  s.fadeInFrames = 12;
  EXPECT_EQ(s.fadeInFrames, 12);
}

TEST(SequenceSettings, DefaultsAreTheEmptyObjectsReading) {
  const SequenceSettings d;
  EXPECT_EQ(d.size(), (PixelSize{1920, 1080}));
  EXPECT_EQ(d.frameRate, FrameRate(30, 1));
  EXPECT_EQ(d.defaultClipFrames, 30);
  EXPECT_EQ(d.defaultFit, FitMode::fit);
  EXPECT_EQ(d.background, Background::black());
  EXPECT_EQ(d.defaultTransition, (Transition{TransitionKind::crossDissolve, 15, Direction::left}));
  EXPECT_FALSE(d.autoTransition);
  EXPECT_EQ(d.autoMotion, MotionStyle::none);
  EXPECT_EQ(d.autoMotionAmount, 0.4);
  EXPECT_EQ(d.fadeInFrames, 0);
  EXPECT_EQ(d.fadeOutFrames, 0);
  // Ties the values above to the reader: an empty object must give exactly the default-constructed
  // settings, while an array or null is refused.
  EXPECT_EQ(fromJson<SequenceSettings>(Json::object()), d);
  EXPECT_FALSE(fromJson<SequenceSettings>(Json::array()).has_value());
  EXPECT_FALSE(fromJson<SequenceSettings>(Json()).has_value());
}

TEST(SequenceSettings, JsonKeysReadLeniently) {
  // A failed read is reported with its text but does not end the test, because value_or supplies
  // defaults for the checks that follow.
  const auto read = [](const char* text) {
    auto s = fromJson<SequenceSettings>(Json::parse(text));
    EXPECT_TRUE(s.has_value()) << text;
    return s.value_or(SequenceSettings{});
  };
  // One unreadable key does not spoil its neighbour: the width falls back to 1920 while 721 is
  // still read and rounded up to 722.
  EXPECT_EQ(read(R"({"width":"wide","height":721})").size(), (PixelSize{1920, 722}));
  EXPECT_EQ(read(R"({"width":1921.5})").width, 1920);
  EXPECT_EQ(read(R"({"width":1280.0})").width, 1280);
  EXPECT_FALSE(read(R"({"autoTransition":null})").autoTransition);
  EXPECT_EQ(read(R"({"defaultFit":"cover"})").defaultFit, FitMode::fit);
  EXPECT_EQ(read(R"({"defaultFit":1})").defaultFit, FitMode::fit);
  EXPECT_EQ(read(R"({"defaultFit":"stretch"})").defaultFit, FitMode::stretch);
  EXPECT_EQ(read(R"({"autoMotion":"shuffle"})").autoMotion, MotionStyle::none);
  EXPECT_EQ(read(R"({"frameRate":{"numerator":60,"denominator":2}})").frameRate, FrameRate(30, 1));
  EXPECT_EQ(read(R"({"frameRate":"24"})").frameRate, FrameRate(30, 1));
  EXPECT_EQ(read(R"({"background":[1]})").background, Background::black());
  EXPECT_EQ(read(R"({"defaultTransition":{"kind":"wipe"}})").defaultTransition.kind,
            TransitionKind::wipe);

  // Two different routes to a valid value: 0, -0.2 and -3 are read and clamped to their lower
  // bounds, whereas 4.5 is not a whole number and takes the default of 0.
  const SequenceSettings clamped = read(
      R"({"defaultClipFrames":0,"autoMotionAmount":-0.2,"fadeInFrames":-3,"fadeOutFrames":4.5})");
  EXPECT_EQ(clamped.defaultClipFrames, 1);
  EXPECT_EQ(clamped.autoMotionAmount, 0.0);
  EXPECT_EQ(clamped.fadeInFrames, 0);
  EXPECT_EQ(clamped.fadeOutFrames, 0);
  EXPECT_EQ(read(R"({"autoMotionAmount":1.5})").autoMotionAmount, 1.0);
}

TEST(SequenceSettings, WritesAllTwelveKeysAndReadsBackEqual) {
  // Every value differs from its default, so a key lost in writing or reading cannot go unnoticed.
  const SequenceSettings s{1280,
                           720,
                           StandardRates::fps29_97,
                           90,
                           FitMode::fill,
                           Background::blur(0.1, 0.5),
                           Transition{TransitionKind::wipe, 8, Direction::down},
                           true,
                           MotionStyle::alternate,
                           0.25,
                           12,
                           24};
  const Json json = toJson(s);
  EXPECT_EQ(json.size(), 12u);
  EXPECT_EQ(json, Json::parse(R"({
    "width":1280,"height":720,"frameRate":{"numerator":30000,"denominator":1001},
    "defaultClipFrames":90,"defaultFit":"fill","background":{"kind":"blur","radius":0.1,"dim":0.5},
    "defaultTransition":{"kind":"wipe","durationFrames":8,"direction":"down"},
    "autoTransition":true,"autoMotion":"alternate","autoMotionAmount":0.25,
    "fadeInFrames":12,"fadeOutFrames":24})"));
  // Goes through actual text, so numbers such as 0.1 and 0.25 must also survive being printed and
  // parsed.
  EXPECT_EQ(fromJson<SequenceSettings>(Json::parse(json.dump())), s);
  EXPECT_EQ(fromJson<SequenceSettings>(toJson(SequenceSettings{})), SequenceSettings{});
}

TEST(SequenceSettings, EqualityAndHashing) {
  const std::hash<SequenceSettings> hash;
  SequenceSettings a;
  SequenceSettings b;
  EXPECT_EQ(a, b);
  EXPECT_EQ(hash(a), hash(b));
  // A change of 0.01 in one member has to show in both the comparison and the hash.
  b.autoMotionAmount = 0.41;
  EXPECT_NE(a, b);
  EXPECT_NE(hash(a), hash(b));
  // Back to equal first, so that the fade-out, the last member hashed, is the only difference.
  b = a;
  b.fadeOutFrames = 1;
  EXPECT_NE(a, b);
  EXPECT_NE(hash(a), hash(b));
}

}  // namespace
}  // namespace quorvale
