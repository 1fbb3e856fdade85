/*
 * Covers the format enums, the container and codec rule, output sizes, and how qualities and
 * settings are read, written, compared and hashed. Reading is checked mostly through small JSON
 * texts with one fault each, so a failure points at one rule. The last tests go from code to text
 * and back, to show that any values the settings hold after construction can be stored.
 */
#include "core/model/export_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace export_settings_test {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ExportFormats, CasesTitlesAndHolders) {
  EXPECT_EQ(allCases<ExportContainer>(),
            (std::array{ExportContainer::mp4, ExportContainer::mov, ExportContainer::gif}));
  EXPECT_EQ(allCases<VideoCodec>(), (std::array{VideoCodec::h264, VideoCodec::hevc,
                                                VideoCodec::proRes422, VideoCodec::proRes4444}));
  EXPECT_EQ(title(ExportContainer::gif), "Animated GIF (.gif)");
  EXPECT_EQ(title(VideoCodec::hevc), "HEVC (H.265)");
  EXPECT_EQ(title(VideoCodec::proRes4444), "Apple ProRes 4444");
  // A GIF has no file type here, so callers get an empty optional and must check it before use.
  EXPECT_FALSE(avFileType(ExportContainer::gif).has_value());
  EXPECT_EQ(avFileType(ExportContainer::mov), "mov");
  EXPECT_TRUE(usesBitRate(VideoCodec::hevc));
  EXPECT_FALSE(usesBitRate(VideoCodec::proRes422));
  EXPECT_EQ(caseNamed<VideoCodec>("proRes422"), VideoCodec::proRes422);
  // The lookup by name is case-sensitive and reports a miss, unlike reading settings, where an
  // unknown name becomes the default.
  EXPECT_FALSE(caseNamed<VideoCodec>("ProRes422").has_value());
  EXPECT_FALSE(caseNamed<ExportContainer>("avi").has_value());
}

TEST(ExportSettings, ContainerSupportsCodec) {
  // The two ProRes codecs are refused in MP4 but accepted with a GIF, where the codec plays no
  // part.
  const struct {
    ExportContainer container;
    VideoCodec codec;
    bool supported;
  } cases[] = {
      {ExportContainer::gif, VideoCodec::proRes4444, true},
      {ExportContainer::mp4, VideoCodec::proRes422, false},
      {ExportContainer::mp4, VideoCodec::proRes4444, false},
      {ExportContainer::mp4, VideoCodec::hevc, true},
      {ExportContainer::mp4, VideoCodec::h264, true},
      {ExportContainer::mov, VideoCodec::h264, true},
      {ExportContainer::mov, VideoCodec::proRes4444, true},
  };
  for (const auto& c : cases) {
    ExportSettings s;
    s.container = c.container;
    s.codec = c.codec;
    EXPECT_EQ(s.containerSupportsCodec(), c.supported)
        << rawValue(c.container) << " " << rawValue(c.codec);
  }
}

TEST(ExportSettings, OutputSizeScalesToEvenSides) {
  ExportSettings s;
  EXPECT_EQ(s.outputSize({1920, 1080}), (PixelSize{1920, 1080}));
  // Odd sides go up to the next even number even at scale 1, so the output can be a pixel larger
  // than the sequence: 1001 gives 1002.
  EXPECT_EQ(s.outputSize({1001, 1001}), (PixelSize{1002, 1002}));
  s.scale = 0.5;
  EXPECT_EQ(s.outputSize({1920, 1080}), (PixelSize{960, 540}));
  s.scale = 0.0;
  EXPECT_EQ(s.scale, 0.05);
  // The scale of 0 was raised to 0.05, and 40 × 0.05 is 2, so the result is small but not empty.
  EXPECT_EQ(s.outputSize({40, 40}), (PixelSize{2, 2}));
}

TEST(ExportQuality, ReadingFollowsTheQualityRules) {
  // A rate that is present but out of range is clamped (5000 to 2000, 0 to 0.1), while one that is
  // missing or given as text becomes 10. A rate beside a fixed level is ignored.
  const struct {
    const char* json;
    ExportQuality want;
  } cases[] = {
      {R"("medium")", ExportQuality::medium()},
      {R"("low")", ExportQuality::low()},
      {R"("custom")", ExportQuality::high()},
      {R"("")", ExportQuality::high()},
      {R"({"kind":"custom"})", ExportQuality::custom(10)},
      {R"({"kind":"custom","megabitsPerSecond":5000})", ExportQuality::custom(2000)},
      {R"({"kind":"custom","megabitsPerSecond":0})", ExportQuality::custom(0.1)},
      {R"({"kind":"custom","megabitsPerSecond":"12"})", ExportQuality::custom(10)},
      {R"({"kind":"custom","megabitsPerSecond":12.5})", ExportQuality::custom(12.5)},
      {R"({"kind":"ultra"})", ExportQuality::high()},
      {R"({})", ExportQuality::high()},
      {R"({"kind":3})", ExportQuality::high()},
      {R"({"kind":"low","megabitsPerSecond":3})", ExportQuality::low()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fromJson<ExportQuality>(Json::parse(c.json)), c.want) << c.json;
  // Text and objects are the two accepted forms; a bare number is an error and not high.
  EXPECT_FALSE(fromJson<ExportQuality>(Json(3)).has_value());
}

TEST(ExportQuality, WritingEqualityAndHash) {
  EXPECT_EQ(toJson(ExportQuality::custom(12.5)),
            Json::parse(R"({"kind":"custom","megabitsPerSecond":12.5})"));
  EXPECT_EQ(toJson(ExportQuality::low()), Json::parse(R"({"kind":"low"})"));
  // The custom rate of 42 lies within the file's range of 0.1 to 2000. One outside it would come
  // back clamped and unequal.
  for (const auto& q : {ExportQuality::low(), ExportQuality::medium(), ExportQuality::high(),
                        ExportQuality::custom(42)})
    EXPECT_EQ(fromJson<ExportQuality>(toJson(q)), q);

  const std::hash<ExportQuality> hash;
  EXPECT_NE(ExportQuality::custom(10), ExportQuality::custom(11));
  EXPECT_NE(ExportQuality::custom(10), ExportQuality::high());
  EXPECT_EQ(hash(ExportQuality::custom(10)), hash(ExportQuality::custom(10)));
  // Different values may share a hash in principle, so this only shows that the rate takes part
  // for these two.
  EXPECT_NE(hash(ExportQuality::custom(10)), hash(ExportQuality::custom(11)));
  EXPECT_NE(hash(ExportQuality::low()), hash(ExportQuality::medium()));
  EXPECT_EQ(ExportQuality::high().megabitsPerSecond(), std::nullopt);

  // A rate from code is kept as given, unless it could not be written at all.
  EXPECT_EQ(ExportQuality::custom(5000).megabitsPerSecond(), 5000.0);
  EXPECT_EQ(ExportQuality::custom(std::nan("")).megabitsPerSecond(), 0.1);
  EXPECT_EQ(ExportQuality::custom(inf).megabitsPerSecond(), 2000.0);
  EXPECT_EQ(ExportQuality::custom(-inf).megabitsPerSecond(), 0.1);
  // NaN is not equal to itself, so a stored NaN would make a quality differ from its own copy.
  // Holding 0.1 in its place keeps equality usable.
  const ExportQuality broken = ExportQuality::custom(std::nan(""));
  EXPECT_EQ(broken, broken);
}

TEST(ExportSettings, ReadsDefaultsAndClamps) {
  const ExportSettings defaults;
  EXPECT_EQ(fromJson<ExportSettings>(Json::object()), defaults);

  // Takes a failed read as a test failure but still returns default settings, so the checks after
  // it can run. A fatal assertion is not possible in a lambda that returns a value.
  const auto read = [](const char* text) {
    auto s = fromJson<ExportSettings>(Json::parse(text));
    EXPECT_TRUE(s.has_value()) << text;
    return s.value_or(ExportSettings{});
  };
  EXPECT_EQ(read(R"({"scale":0})").scale, 0.05);
  EXPECT_EQ(read(R"({"scale":1.5})").scale, 1.0);
  EXPECT_EQ(read(R"({"scale":0.25})").scale, 0.25);
  EXPECT_EQ(read(R"({"container":"avi"})").container, ExportContainer::mp4);
  EXPECT_EQ(read(R"({"container":"mov"})").container, ExportContainer::mov);
  EXPECT_EQ(read(R"({"codec":4})").codec, VideoCodec::h264);
  // As a key of the settings, a number for the quality is forgiven and gives high, although
  // reading the same number as a quality on its own fails.
  EXPECT_EQ(read(R"({"quality":3})").quality, ExportQuality::high());
  EXPECT_EQ(read(R"({"quality":"low"})").quality, ExportQuality::low());
  EXPECT_EQ(read(R"({"includeAudio":"no"})").includeAudio, true);
  EXPECT_EQ(read(R"({"gif":"fast"})").gif, GIFOptions{});

  // Each row gives both results, so it also shows that a bad key leaves the other one alone. A
  // loop count of −1 is clamped to 0, while 2.5 is not a whole number and falls back to the
  // default, also 0.
  const struct {
    const char* json;
    double maxFrameRate;
    std::int64_t loopCount;
  } gifCases[] = {
      {R"({})", 15, 0},
      {R"({"maxFrameRate":60})", 50, 0},
      {R"({"maxFrameRate":0.5})", 1, 0},
      {R"({"loopCount":-1})", 15, 0},
      {R"({"loopCount":3,"maxFrameRate":24})", 24, 3},
      {R"({"loopCount":2.5,"maxFrameRate":"10"})", 15, 0},
  };
  for (const auto& c : gifCases) {
    const auto gif = fromJson<GIFOptions>(Json::parse(c.json));
    // Must stop the test on failure, since the next lines dereference the result.
    ASSERT_TRUE(gif.has_value()) << c.json;
    EXPECT_EQ(gif->maxFrameRate, c.maxFrameRate) << c.json;
    EXPECT_EQ(gif->loopCount, c.loopCount) << c.json;
  }
}

TEST(ExportSettings, WritesEveryKeyAndRoundTrips) {
  ExportSettings s;
  s.container = ExportContainer::mp4;
  s.codec = VideoCodec::proRes422;  // a pair the exporter refuses is still a value
  // 12.5 and the 0.5 below have exact binary forms and lie inside their ranges, so the comparisons
  // need no tolerance.
  s.quality = ExportQuality::custom(12.5);
  s.scale = 0.5;
  s.includeAudio = false;
  s.gif = {24, 3};
  const Json json = toJson(s);
  EXPECT_EQ(json, Json::parse(R"({"container":"mp4","codec":"proRes422",
      "quality":{"kind":"custom","megabitsPerSecond":12.5},"scale":0.5,"includeAudio":false,
      "gif":{"maxFrameRate":24.0,"loopCount":3}})"));
  // Goes through the dumped text and not just the JSON value, so number formatting and parsing are
  // part of the round trip.
  EXPECT_EQ(fromJson<ExportSettings>(Json::parse(json.dump())), s);
}

TEST(ExportSettings, EqualityAndHashCoverEveryField) {
  const ExportSettings base;
  const std::hash<ExportSettings> hash;
  // One copy for each of the five plain fields and the two GIF options. Each changes a single
  // field, so the index in a failure message names the field that equality or the hash left out.
  std::vector<ExportSettings> variants(7, base);
  variants[0].container = ExportContainer::mov;
  variants[1].codec = VideoCodec::hevc;
  variants[2].quality = ExportQuality::medium();
  variants[3].scale = 0.5;
  variants[4].includeAudio = false;
  variants[5].gif.maxFrameRate = 10;
  variants[6].gif.loopCount = 1;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    EXPECT_NE(variants[i], base) << i;
    // A hash need not tell unequal values apart, so this holds for the chosen values and is not a
    // general promise.
    EXPECT_NE(hash(variants[i]), hash(base)) << i;
  }
  // Two separately built defaults must hash alike, or lookups in hashed containers would miss.
  EXPECT_EQ(hash(ExportSettings{}), hash(base));
}

TEST(ExportSettings, NumbersFromCodeStayWritable) {
  // Brace initialisation goes through the same limiting field types as assignment: the NaN scale
  // becomes 0.05, the NaN frame rate 1 and the loop count −4 becomes 0.
  ExportSettings s{
      ExportContainer::gif,        VideoCodec::h264, ExportQuality::custom(inf), std::nan(""), true,
      GIFOptions{std::nan(""), -4}};
  EXPECT_EQ(s.scale, 0.05);
  EXPECT_EQ(s.gif.maxFrameRate, 1.0);
  EXPECT_EQ(s.gif.loopCount, 0);
  // Infinities go to the bound on their own side, unlike NaN, which takes the lower one.
  s.gif.maxFrameRate = inf;
  s.scale = -inf;
  EXPECT_EQ(s.gif.maxFrameRate, 50.0);
  EXPECT_EQ(s.scale, 0.05);

  const std::string text = toJson(s).dump();
  // The JSON library writes a non-finite number as null, so finding that word would mean one had
  // slipped through.
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  // The infinite rate was already brought to 2000 when the quality was built, which is within the
  // file's range, so reading changes nothing.
  EXPECT_EQ(fromJson<ExportSettings>(Json::parse(text)), s);
}

}  // namespace export_settings_test
}  // namespace quorvale
