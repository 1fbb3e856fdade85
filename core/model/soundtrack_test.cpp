/*
 * Checks a soundtrack's limits both when it is read from JSON and when code builds or changes it,
 * then its derived values, round trip and hash. The expected values are written as aggregates, so
 * they depend on the order of the struct's fields.
 */
#include "core/model/soundtrack.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace soundtrack_test {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

Soundtrack decode(const char* text) {
  auto s = fromJson<Soundtrack>(Json::parse(text));
  EXPECT_TRUE(s.has_value()) << text;
  // The check above does not stop the test, so a failed decode yields a default soundtrack to
  // compare.
  return s.value_or(Soundtrack{});
}

TEST(Soundtrack, ReadsDefaultsAndClamps) {
  const Soundtrack plain = decode(R"({"path":"/Music/theme.m4a"})");
  EXPECT_EQ(plain, (Soundtrack{"/Music/theme.m4a", 0, 0, 1, 0, 1, false, false}));

  // A number out of range moves to the nearest bound (volume 1.5 to 1, -0.5 to 0), while a value
  // of the wrong type leaves the default: the fade-out [2] gives 1, not 0.
  const struct {
    const char* json;
    Soundtrack want;
  } cases[] = {
      {R"({"path":"/a","volume":1.5,"durationSeconds":-2,"fadeOutSeconds":-1})",
       {"/a", 0, 0, 1, 0, 0, false, false}},
      {R"({"path":"/a","durationSeconds":90.5,"trimInSeconds":2,"volume":0.25,
           "fadeInSeconds":3,"fadeOutSeconds":4,"loop":true,"muted":true})",
       {"/a", 90.5, 2, 0.25, 3, 4, true, true}},
      {R"({"path":"/a","durationSeconds":"90","volume":null,"loop":1,"fadeOutSeconds":[2]})",
       {"/a", 0, 0, 1, 0, 1, false, false}},
      {R"({"path":"/a","volume":-0.5,"trimInSeconds":-3})", {"/a", 0, 0, 0, 0, 1, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.json), c.want) << c.json;
}

TEST(Soundtrack, WithoutAReadablePathItFails) {
  // "[]" fails as it is not an object, the other three for want of a string path, even beside a
  // good volume.
  for (const char* broken : {R"({})", R"({"path":3,"volume":0.5})", R"({"path":null})", "[]"})
    EXPECT_FALSE(fromJson<Soundtrack>(Json::parse(broken)).has_value()) << broken;
}

TEST(Soundtrack, NumbersFromCodeStayFiniteAndInRange) {
  Soundtrack s{"/a.m4a", nan, inf, nan, -inf, inf, false, false};
  // NaN and both infinities become 0, even for volume and fade-out, whose defaults are 1.
  EXPECT_EQ(s, (Soundtrack{"/a.m4a", 0, 0, 0, 0, 0, false, false}));

  s.durationSeconds = inf;
  s.trimInSeconds = -1;
  s.volume = 1.2;
  s.fadeInSeconds = nan;
  s.fadeOutSeconds = 2.5;
  EXPECT_EQ(s.durationSeconds, 0.0);
  EXPECT_EQ(s.trimInSeconds, 0.0);
  EXPECT_EQ(s.volume, 1.0);
  EXPECT_EQ(s.fadeInSeconds, 0.0);
  EXPECT_EQ(s.fadeOutSeconds, 2.5);

  const std::string text = toJson(s).dump();
  // JSON has no number for NaN or infinity; a null would read back as the default.
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  EXPECT_EQ(fromJson<Soundtrack>(Json::parse(text)), s);
}

TEST(Soundtrack, PlayableSecondsFileNameAndRoundTrip) {
  Soundtrack s{"/Music/Album/theme.m4a", 10, 12};
  EXPECT_EQ(s.playableSeconds(), 0.0);
  s.trimInSeconds = 2.5;
  EXPECT_EQ(s.playableSeconds(), 7.5);
  EXPECT_EQ(s.fileName(), "theme.m4a");
  EXPECT_EQ(s.url(), std::filesystem::path("/Music/Album/theme.m4a"));

  const Json json = toJson(s);
  // One key for each field: a plain path like this one gets no extra key from putFileNameBytes.
  EXPECT_EQ(json.size(), 8u);
  EXPECT_EQ(fromJson<Soundtrack>(json), s);

  const std::hash<Soundtrack> hash;
  Soundtrack other = s;
  other.muted = true;
  EXPECT_NE(other, s);
  // Unequal values may share a hash in general; this shows that muted takes part in it.
  EXPECT_NE(hash(other), hash(s));
  other.muted = false;
  EXPECT_EQ(hash(other), hash(s));
}

}  // namespace soundtrack_test
}  // namespace quorvale
