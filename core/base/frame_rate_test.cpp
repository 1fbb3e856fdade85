/*
 * Checks FrameRate mostly through tables of cases: which fraction a number, a pair of parts or a
 * JSON object ends up as, how frames, seconds and media times convert, and what happens at the
 * 64-bit limits. Expected rates go through expectRate, which compares the parts one by one. Where
 * a loop sets a trace, a failure names the row that caused it.
 */
#include "core/base/frame_rate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

// Plain parts without clamping or reduction, so a table can hold input such as 5/0, and an
// expected value does not pass through the constructor under test.
struct Fraction {
  std::int64_t numerator;
  std::int64_t denominator;
};

void expectRate(const FrameRate& rate, Fraction want) {
  EXPECT_EQ(rate.numerator(), want.numerator);
  EXPECT_EQ(rate.denominator(), want.denominator);
}

// The rows reach each way out of fromFPS. 24.0000004 is within 0.000001 of 24 and counts as whole,
// 23.976 matches 24 / 1.001, and 100.5 fits neither and becomes 100500/1000, reduced to 201/2.
// Out-of-range values are clamped first, and NaN reads as 1.
TEST(FrameRate, FromFPS) {
  const struct {
    double fps;
    Fraction want;
  } cases[] = {
      {23.976, {24000, 1001}},
      {29.97, {30000, 1001}},
      {59.94, {60000, 1001}},
      {25, {25, 1}},
      {12.5, {25, 2}},
      {24.0000004, {24, 1}},
      {0.5, {1, 1}},
      {240, {120, 1}},
      {std::nan(""), {1, 1}},
      {100.5, {201, 2}},
      {-5, {1, 1}},
      {std::numeric_limits<double>::infinity(), {120, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    expectRate(FrameRate::fromFPS(c.fps), c.want);
  }
}

// A part below 1 is caught before the value is considered, so -3/-1 gives 30/1 and not 3/1.
// 240000/2002 is about 119.88, under the cap, and is only halved.
TEST(FrameRate, NormalisesFractions) {
  const struct {
    Fraction given;
    Fraction want;
  } cases[] = {
      {{0, 1}, {30, 1}},
      {{5, 0}, {30, 1}},
      {{-3, -1}, {30, 1}},
      {{1, 2}, {1, 1}},
      {{1000, 1}, {120, 1}},
      {{48, 2}, {24, 1}},
      {{60, 2}, {30, 1}},
      {{240000, 2002}, {120000, 1001}},
      {{30000, 1001}, {30000, 1001}},
      // Parts at the 64-bit limit must neither overflow the range test nor the reduction.
      {{std::numeric_limits<std::int64_t>::max(), 1}, {120, 1}},
      {{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
       {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.given.numerator << "/" << c.given.denominator);
    expectRate(FrameRate(c.given.numerator, c.given.denominator), c.want);
  }
}

// The numerator is 24 times the denominator plus 1, so the parts share no factor and reduction
// cannot shrink them. The fallback sees about 24.000000001, which fromFPS takes as whole.
TEST(FrameRate, HugeReducedNumeratorsAreReplacedByTheNearestRate) {
  // A reduced fraction near 24 fps whose numerator exceeds a 32-bit media timescale.
  const FrameRate rate(24'000'000'001, 1'000'000'000);
  EXPECT_LE(rate.numerator(), std::numeric_limits<std::int32_t>::max());
  expectRate(rate, {24, 1});
  EXPECT_EQ(rate.time(5).timescale, 24);
}

TEST(FrameRate, Descriptions) {
  const struct {
    FrameRate rate;
    const char* want;
  } cases[] = {{FrameRate(30000, 1001), "29.97 fps"},
               {FrameRate(24000, 1001), "23.976 fps"},
               {FrameRate(25, 2), "12.5 fps"},
               {FrameRate(60, 1), "60 fps"},
               {FrameRate(), "30 fps"},
               {FrameRate(120, 1), "120 fps"}};
  for (const auto& c : cases) EXPECT_EQ(c.rate.description(), c.want);
  // Rounding to thousandths comes before the choice of form: 59.9999 rounds to 60 and prints
  // without decimals, and 12.5004 becomes 12.500, which loses its zeros.
  EXPECT_EQ(FrameRate::fpsText(23.9760001), "23.976");
  EXPECT_EQ(FrameRate::fpsText(12.5004), "12.5");
  EXPECT_EQ(FrameRate::fpsText(59.9999), "60");
}

// The table entries are made by the private constructor that skips normalising, so the rebuild at
// the end shows that each one already meets the class's rule.
TEST(FrameRate, StandardRatesInMenuOrder) {
  std::vector<std::string> texts;
  for (const auto& rate : FrameRate::standardRates()) texts.push_back(rate.description());
  EXPECT_EQ(texts, (std::vector<std::string>{"12 fps", "15 fps", "23.976 fps", "24 fps", "25 fps",
                                             "29.97 fps", "30 fps", "48 fps", "50 fps", "59.94 fps",
                                             "60 fps"}));
  // Each standard rate is already normal: building it again changes nothing.
  for (const auto& rate : FrameRate::standardRates())
    EXPECT_EQ(FrameRate(rate.numerator(), rate.denominator()), rate);
}

TEST(FrameRate, StandardRatesAreOneValueUnderConcurrentFirstUse) {
  // Sized up front so that each thread writes only its own element and needs no lock; the joins
  // make these writes visible to the check.
  std::vector<const FrameRate*> seen(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = FrameRate::standardRates().data(); });
  for (auto& t : threads) t.join();
  // A set of addresses with one member means that all 16 threads got the same table.
  EXPECT_EQ(std::set<const FrameRate*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(FrameRate, Conversions) {
  const FrameRate ntsc(30000, 1001);
  // 1.5 * 30000 / 1001 is 44.955, which rounds to 45.
  EXPECT_EQ(ntsc.framesForSeconds(1.5), 45);
  EXPECT_EQ(ntsc.framesForSeconds(-1), 0);
  EXPECT_EQ(ntsc.framesForSeconds(std::nan("")), 0);
  EXPECT_EQ(ntsc.framesForSeconds(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(FrameRate(30, 1).framesForSeconds(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_DOUBLE_EQ(FrameRate(25, 1).secondsForFrames(50), 2.0);
  EXPECT_EQ(FrameRate(24, 1).roundedFPS(), 24);
  EXPECT_EQ(ntsc.roundedFPS(), 30);
  EXPECT_EQ(FrameRate(1, 1).roundedFPS(), 1);

  // One frame from 30 to 24 fps is 0.8 and rounds up to 1. 1001 frames at 30000/1001 are 1002.001
  // frames at 30 fps, a difference that treating the rate as plain 30 would lose. The last two
  // rows multiply the 64-bit limits by 120 and must stop at the limit.
  const struct {
    FrameRate from;
    std::int64_t frames;
    FrameRate to;
    std::int64_t want;
  } cases[] = {
      {FrameRate(30, 1), 90, FrameRate(24, 1), 72},
      {FrameRate(30, 1), 1, FrameRate(24, 1), 1},
      {FrameRate(24, 1), 0, FrameRate(30, 1), 0},
      {FrameRate(24, 1), 3, FrameRate(30, 1), 4},  // 3.75
      {FrameRate(30000, 1001), 1001, FrameRate(30, 1), 1002},
      {FrameRate(1, 1), std::numeric_limits<std::int64_t>::max(), FrameRate(120, 1),
       std::numeric_limits<std::int64_t>::max()},
      {FrameRate(1, 1), std::numeric_limits<std::int64_t>::min(), FrameRate(120, 1),
       std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(c.from.convertFrames(c.frames, c.to), c.want);
  }
}

TEST(FrameRate, MediaTimesSaturate) {
  const FrameRate ntsc(30000, 1001);
  EXPECT_EQ(ntsc.time(3), (MediaTime{3003, 30000}));
  EXPECT_EQ(ntsc.frameDuration(), (MediaTime{1001, 30000}));
  // Multiplying either extreme frame number by 1001 leaves the 64-bit range; the value must stay
  // at the limit of its own sign, not wrap.
  EXPECT_EQ(ntsc.time(std::numeric_limits<std::int64_t>::max()).value,
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ntsc.time(std::numeric_limits<std::int64_t>::min()).value,
            std::numeric_limits<std::int64_t>::min());
}

TEST(FrameRate, Json) {
  EXPECT_EQ(toJson(FrameRate(30000, 1001)),
            Json::parse(R"({"numerator":30000,"denominator":1001})"));
  // Each part is read on its own, with 30 or 1 in place of a missing or unusable one, and the pair
  // is then normalised: a lone denominator of 2 reads as 30/2, or 15/1. Numerators too large for
  // 64 bits end at 30/1, not at the 120/1 cap.
  const struct {
    const char* json;
    Fraction want;
  } cases[] = {
      {R"({"numerator":60,"denominator":2})", {30, 1}},
      {R"({"numerator":0,"denominator":1})", {30, 1}},
      {R"({"numerator":25})", {25, 1}},
      {R"({"denominator":2})", {15, 1}},
      {R"({"numerator":"24","denominator":1.5})", {30, 1}},
      {R"({"numerator":24.0,"denominator":1})", {24, 1}},
      {R"({"numerator":1e30,"denominator":1})", {30, 1}},
      {R"({"numerator":18446744073709551615,"denominator":1})", {30, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto rate = fromJson<FrameRate>(Json::parse(c.json));
    // ASSERT leaves the test on failure, which keeps the next line from dereferencing a failed
    // result.
    ASSERT_TRUE(rate.has_value());
    expectRate(*rate, c.want);
  }
  EXPECT_FALSE(fromJson<FrameRate>(Json::parse("[24, 1]")).has_value());
}

TEST(FrameRate, EqualRatesHashAlike) {
  // 48/2 is reduced on construction, so both hashes see the parts 24 and 1. The line below
  // compares values, not hashes, because unequal rates may collide.
  EXPECT_EQ(std::hash<FrameRate>{}(FrameRate(48, 2)), std::hash<FrameRate>{}(FrameRate(24, 1)));
  EXPECT_NE(FrameRate(24, 1), FrameRate(25, 1));
}

}  // namespace
}  // namespace quorvale
