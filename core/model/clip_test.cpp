/*
 * Pins down how clips are built, stored, compared and hashed. Most tests start from a small JSON
 * object with valid identifiers, add or break some keys, and check that the damage stays local.
 * Only an unreadable asset or a value that is no object may fail the whole clip. The last two
 * tests use a clip with every optional filled, so that writing, equality and hashing are tried on
 * all fields.
 */
#include "core/model/clip.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvale {
namespace {

// The dereference relies on both texts being well-formed. They are upper case because that is how
// identifiers are written back, which a later test compares.
const Uuid asset = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid clipID = *Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");

// A stored clip with its required asset and identifier, plus the given keys.
Json storedClip(const char* extraKeys = "{}") {
  // The identifiers are set after parsing, so they replace any given among the extra keys; a test
  // that needs a broken one overwrites it afterwards.
  Json json = Json::parse(extraKeys);
  json["id"] = clipID.text();
  json["assetID"] = asset.text();
  return json;
}

// A failed read is recorded with its JSON, then a default clip is returned so the calling test can
// go on instead of using an empty result.
Clip decode(const Json& json) {
  auto clip = fromJson<Clip>(json);
  EXPECT_TRUE(clip.has_value()) << json.dump();
  return clip.value_or(Clip{});
}

// The fixed identifier makes two calls return equal clips, which the hash test depends on.
Clip fullClip() {
  return Clip{
      .id = clipID,
      .assetID = asset,
      .durationFrames = 45,
      .fit = FitMode::stretch,
      .transform = {1.5, 0.1, -0.1, 12, true, false},
      .motion = {MotionPreset::panRight, 0.7, Easing::linear},
      .adjust = {0.5, -0.2, 0.1, Look::chrome},
      .transitionOut = Transition{TransitionKind::push, 9, Direction::up},
      .caption = Caption{.text = "Morning", .position = OverlayPosition::top},
  };
}

TEST(Clip, LengthIsAtLeastOneFrameHoweverItIsSet) {
  Clip clip{.assetID = asset, .durationFrames = 0};
  EXPECT_EQ(clip.durationFrames, 1);
  // Assignment is clamped just like construction, so -5 gives 1 and not an error.
  clip.durationFrames = -5;
  EXPECT_EQ(clip.durationFrames, 1);
  clip.durationFrames = 90;
  EXPECT_EQ(clip.durationFrames, 90);
  // Clips made without an identifier never share one.
  EXPECT_NE(Clip{}.id, Clip{}.id);
  EXPECT_FALSE(Clip{}.id.isNil());
}

TEST(Clip, IdentifiersAreKeptOrFreshlyMade) {
  EXPECT_EQ(decode(storedClip()).id, clipID);
  // Hex digits are read in either letter case and give the same identifier.
  Json lower = storedClip();
  lower["id"] = "0f8fad5b-d9cb-469f-a165-70867728950e";
  lower["assetID"] = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
  EXPECT_EQ(decode(lower).id, clipID);
  EXPECT_EQ(decode(lower).assetID, asset);

  for (const char* brokenID : {R"(null)", R"("not-a-uuid")", R"(42)"}) {
    SCOPED_TRACE(brokenID);
    Json json = storedClip();
    json["id"] = Json::parse(brokenID);
    const Clip first = decode(json);
    const Clip second = decode(json);
    EXPECT_FALSE(first.id.isNil());
    EXPECT_NE(first.id, second.id);  // a fresh identifier on every reading
    EXPECT_EQ(first.assetID, asset);
  }
  Json json = storedClip();
  // A key that is absent altogether behaves like a broken one.
  json.erase("id");
  EXPECT_NE(decode(json).id, decode(json).id);
}

TEST(Clip, WithoutAReadableAssetOrAsAnObjectTheClipFails) {
  for (const char* broken :
       {R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E"})", R"({"assetID":null})",
        R"({"assetID":"photo.jpg"})", R"({"assetID":7})", R"([])", R"(42)"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(fromJson<Clip>(Json::parse(broken)).has_value());
  }
  // An empty object passes the object check, so the error reported is the missing asset key.
  EXPECT_EQ(fromJson<Clip>(Json::parse("{}")).error().kind, DecodeError::Kind::keyNotFound);
}

TEST(Clip, JsonDefaultsForEveryOtherKey) {
  // A length that is not a whole number is not rounded or parsed: 12.5 and "12" both give the
  // default 1, not 12.
  const struct {
    const char* keys;
    std::int64_t frames;
    std::optional<FitMode> fit;
  } cases[] = {
      {R"({})", 1, std::nullopt},
      {R"({"durationFrames":0})", 1, std::nullopt},
      {R"({"durationFrames":-8})", 1, std::nullopt},
      {R"({"durationFrames":12.5})", 1, std::nullopt},
      {R"({"durationFrames":"12"})", 1, std::nullopt},
      {R"({"durationFrames":24})", 24, std::nullopt},
      {R"({"fit":"fill"})", 1, FitMode::fill},
      // Unknown text still gives the clip a fit of its own; a non-text value gives none.
      {R"({"fit":"cover"})", 1, FitMode::fit},
      {R"({"fit":"Fill"})", 1, FitMode::fit},
      {R"({"fit":2})", 1, std::nullopt},
      {R"({"fit":null})", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Clip clip = decode(storedClip(c.keys));
    EXPECT_EQ(clip.durationFrames, c.frames);
    EXPECT_EQ(clip.fit, c.fit);
  }

  // Parts that are not objects, or fail, take their defaults; the rest of the clip stays.
  const Clip broken = decode(storedClip(
      R"({"durationFrames":40,"transform":[1],"motion":"zoomIn","adjust":5,
          "transitionOut":"push","caption":["Hi"],"unknownKey":{"a":1}})"));
  // The length of 40 shows that six bad neighbours, and an unknown key, did not discard a good
  // value.
  EXPECT_EQ(broken.durationFrames, 40);
  EXPECT_EQ(broken.transform, ClipTransform::identity());
  EXPECT_EQ(broken.motion, Motion::none());
  EXPECT_EQ(broken.adjust, ColorAdjust::neutral());
  EXPECT_FALSE(broken.transitionOut.has_value());
  EXPECT_FALSE(broken.caption.has_value());

  // An empty object is not the same as an absent key: for the optionals it yields a present value
  // with default contents, so this clip has a transition rather than a cut.
  const Clip parts = decode(
      storedClip(R"({"motion":{},"transform":{"scale":40},"transitionOut":{},"caption":{}})"));
  EXPECT_EQ(parts.motion, Motion::none());
  // The stored 40 is clamped to the upper limit of the scale.
  EXPECT_EQ(parts.transform.scale, 20.0);
  EXPECT_EQ(parts.transitionOut, Transition{});
  EXPECT_EQ(parts.caption, Caption{});
}

TEST(Clip, WritesOnlyPresentOptionalsAndReadsBackEqual) {
  const Clip plain{.id = clipID, .assetID = asset, .durationFrames = 30};
  const Json json = toJson(plain);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // The expected list is alphabetical, not in the order the encoder puts the keys, and lacks the
  // three absent optionals.
  EXPECT_EQ(keys, (std::vector<std::string>{"adjust", "assetID", "durationFrames", "id", "motion",
                                            "transform"}));
  EXPECT_EQ(json["id"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(fromJson<Clip>(Json::parse(json.dump())), plain);

  const Clip full = fullClip();
  const Json fullJson = toJson(full);
  // The six keys above plus fit, transitionOut and caption.
  EXPECT_EQ(fullJson.size(), 9u);
  EXPECT_EQ(fullJson["fit"], "stretch");
  EXPECT_EQ(fromJson<Clip>(Json::parse(fullJson.dump())), full);
}

TEST(Clip, EqualityAndHashingCoverEveryField) {
  const Clip base = fullClip();
  const std::hash<Clip> hash;
  EXPECT_EQ(hash(base), hash(fullClip()));

  // One copy per field, each changed in that field alone, so the traced index names the field at
  // fault. A new field needs another entry here.
  std::vector<Clip> variants(9, base);
  variants[0].id = Uuid::random();
  variants[1].assetID = Uuid::random();
  variants[2].durationFrames = 46;
  variants[3].fit.reset();
  variants[4].transform.flipVertical = true;
  variants[5].motion.easing = Easing::easeIn;
  variants[6].adjust.look = Look::none;
  variants[7].transitionOut.reset();
  variants[8].caption->backing = false;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(variants[i], base);
    // Different values may share a hash in general, but a field left out of the hash would make
    // these two the same every time.
    EXPECT_NE(hash(variants[i]), hash(base));
  }
  // An absent optional differs from a present default one.
  Clip noCaption = base;
  noCaption.caption.reset();
  Clip defaultCaption = base;
  defaultCaption.caption = Caption{};
  // Having no caption and having an empty one are separate states, and equality must keep them
  // apart.
  EXPECT_NE(noCaption, defaultCaption);
}

}  // namespace
}  // namespace quorvale
