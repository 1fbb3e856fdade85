/*
 * Exercises lenient JSON reading, JSON writing and the clamping number types through one small
 * value, Sample, and its codec. Text is parsed to a Json tree and handed to fromJson, which runs
 * the codec's decode; toJson takes the way back through encode. The cases separate three outcomes
 * for a bad key: the field's default, the nearest allowed value, or failure of the whole value.
 * The last tests use the clamping types and enum helpers directly, without Sample.
 */
#include "core/base/json.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

#include "core/base/placement_enums.hpp"

namespace quorvale {

// A small value with one key of each kind the lenient rules distinguish.
struct Sample {
  std::string id;                       // required
  AtLeast<1> frames = 75;               // count with a minimum
  ClampedDouble<0.0, 1.0> opacity = 1;  // clamped fraction
  Finite angle = 0;                     // only needs to be finite
  OverlayPosition position = OverlayPosition::top;
  std::optional<FitMode> fit;

  bool operator==(const Sample&) const = default;
};

// This specialization has to be declared before the first fromJson or toJson call that uses
// Sample.
template <>
struct JsonCodec<Sample> {
  static Json encode(const Sample& s) {
    return ObjectWriter()
        .put("id", s.id)
        .put("frames", s.frames)
        .put("opacity", s.opacity)
        .put("angle", s.angle)
        .put("position", s.position)
        .put("fit", s.fit)
        .done();
  }
  static Decoded<Sample> decode(const Json& json) {
    auto object = readObject(json);
    if (!object) return std::unexpected(object.error());
    auto id = object->required<std::string>("id");
    if (!id) return std::unexpected(id.error());
    // Starting from a default Sample makes its member initializers the fallbacks: each get is
    // passed the field's present value, so a missing frames stays 75.
    Sample s;
    s.id = *id;
    s.frames = object->get("frames", s.frames);
    s.opacity = object->get("opacity", s.opacity);
    s.angle = object->get("angle", s.angle);
    s.position = object->get("position", s.position);
    // There is no default to pass here, so a missing, null or numeric fit becomes an empty
    // optional.
    s.fit = object->optional<FitMode>("fit");
    return s;
  }
};

namespace {

// EXPECT_TRUE does not end the test, so a failed decode is reported and the caller goes on with a
// default Sample instead of reading an absent value.
Sample decodeSample(const char* text) {
  auto decoded = fromJson<Sample>(Json::parse(text));
  EXPECT_TRUE(decoded.has_value()) << text;
  return decoded.value_or(Sample{});
}

// A value of the wrong kind takes the default, while one that is merely out of range is clamped:
// frames "12" gives 75, but -40 gives 1. The integer 9223372036854775808 is one more than int64
// can hold, so it counts as malformed and gives 75. For position, an unknown string gives the
// enum's own fallback, bottom, whereas the number 3 gives the field's default, top.
TEST(LenientReading, MissingAndMalformedKeysTakeTheirDefaults) {
  const struct {
    const char* json;
    std::int64_t frames;
    double opacity;
    OverlayPosition position;
    std::optional<FitMode> fit;
  } cases[] = {
      {R"({"id":"a"})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","frames":12.5})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","frames":"12"})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","frames":12.0})", 12, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","frames":0})", 1, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","frames":-40})", 1, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","frames":9223372036854775808})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","opacity":1})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","opacity":-0.5})", 75, 0, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","opacity":true})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","position":"middle"})", 75, 1, OverlayPosition::bottom, std::nullopt},
      {R"({"id":"a","position":""})", 75, 1, OverlayPosition::bottom, std::nullopt},
      {R"({"id":"a","position":3})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","position":"topRight"})", 75, 1, OverlayPosition::topRight, std::nullopt},
      {R"({"id":"a","fit":"Fill"})", 75, 1, OverlayPosition::top, FitMode::fit},
      {R"({"id":"a","fit":"fill"})", 75, 1, OverlayPosition::top, FitMode::fill},
      {R"({"id":"a","fit":2})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","fit":null})", 75, 1, OverlayPosition::top, std::nullopt},
      {R"({"id":"a","unknown":{"deep":[1,2]}})", 75, 1, OverlayPosition::top, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Sample s = decodeSample(c.json);
    EXPECT_EQ(s.frames, c.frames);
    EXPECT_EQ(s.opacity, c.opacity);
    EXPECT_EQ(s.position, c.position);
    EXPECT_EQ(s.fit, c.fit);
  }
}

TEST(LenientReading, RequiredKeysAndNonObjectsFailTheValue) {
  for (const char* broken :
       {R"({})", R"({"id":null})", R"({"id":4})", R"([])", R"("a")", "7", "null"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(fromJson<Sample>(Json::parse(broken)).has_value());
  }
  // The two kinds tell the failures apart: an empty object is readable but lacks id, while an
  // array is no object at all.
  EXPECT_EQ(fromJson<Sample>(Json::parse("{}")).error().kind, DecodeError::Kind::keyNotFound);
  EXPECT_EQ(fromJson<Sample>(Json::parse("[]")).error().kind, DecodeError::Kind::typeMismatch);
}

TEST(LenientReading, ArraysStepOverBrokenElements) {
  const auto read = [](const char* text) {
    const Json json = Json::parse(text);
    auto object = readObject(json);
    EXPECT_TRUE(object.has_value());
    std::vector<std::string> ids;
    for (const Sample& s : object->lenientArray<Sample>("items")) ids.push_back(s.id);
    return ids;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(read(R"({"items":[{"id":"a"},42,{"id":"b"}]})"), (Ids{"a", "b"}));
  // The first element is an object but has no id, so its valid frames cannot save it; null, [] and
  // "x" are not objects.
  EXPECT_EQ(read(R"({"items":[{"frames":3},{"id":"c"},null,[],"x"]})"), (Ids{"c"}));
  // A value that is not an array reads like a missing key, as an empty list.
  EXPECT_EQ(read(R"({"items":{}})"), Ids{});
  EXPECT_EQ(read(R"({"items":null})"), Ids{});
  EXPECT_EQ(read(R"({})"), Ids{});
}

TEST(LenientWriting, OptionalsAreLeftOutAndNumbersStayPlain) {
  Sample s;
  s.id = "x/y";
  s.opacity = 0.25;
  // Members are dumped in key order, not in the order encode puts them, which is why angle comes
  // first in the text below.
  const Json json = toJson(s);
  EXPECT_FALSE(json.contains("fit"));
  // Slashes are not escaped and the decimal point is a point whatever the process locale.
  EXPECT_EQ(json.dump(), R"({"angle":0.0,"frames":75,"id":"x/y","opacity":0.25,"position":"top"})");
  EXPECT_EQ(fromJson<Sample>(Json::parse(json.dump())), s);
  // A fit that is set must survive too; the round trip above covers only the empty optional.
  s.fit = FitMode::stretch;
  EXPECT_EQ(fromJson<Sample>(toJson(s)), s);
}

TEST(LenientReading, NumbersParseTheSameUnderAnyLocale) {
  // The test runner also runs this under a locale with a decimal comma.
  const Sample s = decodeSample(R"({"id":"a","opacity":0.75,"angle":-12.5})");
  // Both numbers are exact in binary, so plain equality is enough. A reader that expected a
  // decimal comma could stop at the point and lose the fraction.
  EXPECT_EQ(s.opacity, 0.75);
  EXPECT_EQ(s.angle, -12.5);
}

TEST(Clamping, EveryWayInIsClamped) {
  ClampedDouble<0.0, 0.25> radius = 1.0;
  EXPECT_EQ(radius, 0.25);
  // NaN compares false with every number, so a clamp made only of range comparisons could let it
  // through; it has to land on the lower bound.
  radius = std::nan("");
  EXPECT_EQ(radius, 0.0);
  radius = 0.1;
  EXPECT_EQ(radius, 0.1);
  AtLeast<1> frames = -7;
  EXPECT_EQ(frames, 1);
  // AtLeast sets no upper limit, so the largest int64 must come back unchanged.
  frames = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(frames.value(), std::numeric_limits<std::int64_t>::max());
  // Infinity becomes 0, not the largest finite double.
  Finite angle = std::numeric_limits<double>::infinity();
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(clamped(std::nan(""), 2.0, 5.0), 2.0);
  EXPECT_EQ(clamped(7, 2, 5), 5);
}

TEST(LenientEnums, CasesFallbacksAndTitles) {
  EXPECT_EQ(allCases<FitMode>(), (std::array{FitMode::fit, FitMode::fill, FitMode::stretch}));
  EXPECT_EQ(allCases<OverlayPosition>().size(), 9u);
  EXPECT_EQ(allCases<Direction>(),
            (std::array{Direction::left, Direction::right, Direction::up, Direction::down}));
  // Each enum has one fallback for unknown text: fit, bottom and left here. Matching is exact, so
  // the capital in "Center" and the space in " up" both lead to the fallback.
  EXPECT_EQ(fromRawValue<FitMode>("nonsense"), FitMode::fit);
  EXPECT_EQ(fromRawValue<OverlayPosition>("Center"), OverlayPosition::bottom);
  EXPECT_EQ(fromRawValue<Direction>(" up"), Direction::left);
  EXPECT_EQ(fromRawValue<Direction>("down"), Direction::down);
  // A raw value that failed to match would come back as bottom, so the round trip exposes a wrong
  // name for any other position.
  for (auto p : allCases<OverlayPosition>())
    EXPECT_EQ(fromRawValue<OverlayPosition>(rawValue(p)), p);
  EXPECT_EQ(title(FitMode::stretch), "Stretch");
  // x grows to the right and y grows downward, so topRight is (1, 0); an edge position sits at 0.5
  // along its edge.
  EXPECT_EQ(unitX(OverlayPosition::topRight), 1.0);
  EXPECT_EQ(unitY(OverlayPosition::topRight), 0.0);
  EXPECT_EQ(unitX(OverlayPosition::bottom), 0.5);
  EXPECT_EQ(unitY(OverlayPosition::left), 0.5);
  // The fallback is for unknown strings only. A number fails to decode, which lets a surrounding
  // object use its field's default instead.
  EXPECT_FALSE(fromJson<Direction>(Json(3)).has_value());
}

}  // namespace
}  // namespace quorvale
