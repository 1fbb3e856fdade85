/*
 * Exercises Project as a value: reading it from JSON that may be damaged, measuring its timeline,
 * looking up assets and clips by identifier, comparing, hashing and writing it back. Two small
 * builders supply assets and clips, which the tests place in the project's lists. Clips point at
 * assets by identifier only, so the tests can repeat identifiers or leave an asset unused to see
 * how counts and lookups respond.
 */
#include "core/model/project.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale {
namespace {

// The default argument is evaluated anew on each call, so photos made without an id get different
// ones. For a path without a slash, rfind gives npos, npos + 1 wraps to 0, and the whole path
// becomes the file name.
MediaAsset photo(const std::string& path, Uuid id = Uuid::random()) {
  MediaAsset asset;
  asset.id = id;
  asset.path = path;
  asset.fileName = path.substr(path.rfind('/') + 1);
  return asset;
}

// The clip keeps the id it was constructed with. The lookup test relies on that id differing from
// clip to clip.
Clip clipOf(const Uuid& asset, std::int64_t frames) {
  Clip clip;
  clip.assetID = asset;
  clip.durationFrames = frames;
  return clip;
}

TEST(Project, EmptyObjectReadsAsTheDefaults) {
  const Json empty = Json::object();
  const auto project = fromJson<Project>(empty);
  // An ASSERT, because the lines below dereference the result and must not run without one.
  ASSERT_TRUE(project.has_value());
  EXPECT_EQ(*project, Project{});
  EXPECT_EQ(project->schemaVersion, 1);
  EXPECT_TRUE(project->assets.empty() && project->clips.empty() && project->grants.empty());
  EXPECT_FALSE(project->soundtrack.has_value());
  EXPECT_EQ(project->overlay, OverlaySettings{});
  EXPECT_EQ(project->exportSettings, ExportSettings{});
}

TEST(Project, ListsSkipWhatCannotBeReadAndDamagedPartsTakeDefaults) {
  // Every top-level part here is damaged in some way. Of the three assets, 42 is not an object and
  // the last has no path, so only the first survives.
  const Json json = Json::parse(R"({
    "assets": [{"path": "/Photos/a.jpg"}, 42, {"fileName": "no path.jpg"}],
    "clips": {"not": "a list"},
    "soundtrack": {"volume": 0.5},
    "sequence": "wide",
    "overlay": [],
    "export": 7,
    "grants": null,
    "schemaVersion": "two"
  })");
  const auto project = fromJson<Project>(json);
  // Covers the parts without a check of their own as well: a bad overlay, export or grants value
  // must not make the whole read fail.
  ASSERT_TRUE(project.has_value());
  ASSERT_EQ(project->assets.size(), 1u);
  EXPECT_EQ(project->assets[0].path, "/Photos/a.jpg");
  EXPECT_TRUE(project->clips.empty());
  // A soundtrack that cannot be read becomes no soundtrack, not one filled up with defaults.
  EXPECT_FALSE(project->soundtrack.has_value());
  EXPECT_EQ(project->sequence, SequenceSettings{});
  EXPECT_EQ(project->schemaVersion, 1);
  // An explicit null counts the same as a missing key.
  const Json nullTrack = Json::parse(R"({"soundtrack": null})");
  EXPECT_FALSE(fromJson<Project>(nullTrack)->soundtrack.has_value());
}

TEST(Project, Measures) {
  Project project;
  EXPECT_EQ(project.totalFrames(), 0);
  EXPECT_EQ(project.durationSeconds(), 0.0);
  // The third photo is never used by a clip; the counts below depend on that.
  const MediaAsset a = photo("/p/a.jpg"), b = photo("/p/b.jpg"), c = photo("/p/c.jpg");
  project.assets = CowList<MediaAsset>{a, b, c};
  project.clips = CowList<Clip>{clipOf(a.id, 1), clipOf(a.id, 2), clipOf(b.id, 90)};
  EXPECT_EQ(project.totalFrames(), 93);

  // Only assets that some clip uses get an entry. An unused one is missing from the result instead
  // of having a count of 0, so callers have to allow for an absent key.
  const auto counts = project.clipCountsByAsset();
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.at(a.id), 2);
  EXPECT_EQ(counts.at(b.id), 1);
  EXPECT_FALSE(counts.contains(c.id));

  project.clips = CowList<Clip>{clipOf(a.id, 300)};
  // Duration is frames divided by the rate: 300 × 1001 / 30000 = 10.01 s here, and 300 / 24 = 12.5
  // s below.
  project.sequence.frameRate = FrameRate(30000, 1001);
  EXPECT_DOUBLE_EQ(project.durationSeconds(), 10.01);
  project.sequence.frameRate = FrameRate(24, 1);
  EXPECT_DOUBLE_EQ(project.durationSeconds(), 12.5);

  // The sum stops at the largest 64-bit value; plain signed addition would overflow, which is
  // undefined in C++.
  project.clips =
      CowList<Clip>{clipOf(a.id, std::numeric_limits<std::int64_t>::max()), clipOf(a.id, 5)};
  EXPECT_EQ(project.totalFrames(), std::numeric_limits<std::int64_t>::max());
}

TEST(Project, LookupsTakeTheFirstOfRepeatedIdentifiers) {
  const Uuid shared = Uuid::random();
  Project project;
  project.assets =
      CowList<MediaAsset>{photo("/p/first.jpg", shared), photo("/p/second.jpg", shared)};
  EXPECT_EQ(project.assetsByID().at(shared).path, "/p/first.jpg");
  EXPECT_EQ(project.asset(shared)->path, "/p/first.jpg");
  // An unknown asset gives a null pointer, whereas an unknown clip below gives an empty optional.
  EXPECT_EQ(project.asset(Uuid::random()), nullptr);

  Clip one = clipOf(shared, 3);
  Clip two = clipOf(shared, 4);
  two.id = one.id;
  // The first clip has an id of its own, so the answer must be 1. The clip at index 2 shares the
  // id looked for and stays hidden behind the earlier one.
  project.clips = CowList<Clip>{clipOf(shared, 1), one, two};
  EXPECT_EQ(project.clipIndex(one.id), 1u);
  EXPECT_EQ(project.clipIndex(Uuid::random()), std::nullopt);

  // A clip without its own fit takes the sequence default at the time of asking; once it has one,
  // the default no longer matters.
  Clip unfitted = clipOf(shared, 1);
  project.sequence.defaultFit = FitMode::fill;
  EXPECT_EQ(project.effectiveFit(unfitted), FitMode::fill);
  unfitted.fit = FitMode::stretch;
  EXPECT_EQ(project.effectiveFit(unfitted), FitMode::stretch);
}

TEST(Project, EqualityIsByValueAndOrder) {
  Project project;
  project.assets = CowList<MediaAsset>{photo("/p/a.jpg"), photo("/p/b.jpg")};
  project.grants = CowList<AccessGrant>{AccessGrant{"/p", true, {1, 2, 3}}};
  const Project copy = project;
  EXPECT_EQ(copy, project);

  Project reordered = project;
  // The same two assets in swapped places: order is part of equality.
  reordered.assets = CowList<MediaAsset>{project.assets[1], project.assets[0]};
  EXPECT_NE(reordered, project);

  Project otherBookmark = project;
  // Changes one byte deep inside a copied project. The comparison has to reach that far, and the
  // original must keep its 3 even if the copies share storage.
  otherBookmark.grants.modify(0, [](AccessGrant& g) { g.bookmark.back() = 4; });
  EXPECT_NE(otherBookmark, project);
  EXPECT_EQ(project.grants[0].bookmark.back(), 3);  // the original is untouched
  EXPECT_EQ(std::hash<Project>{}(copy), std::hash<Project>{}(project));
}

TEST(Project, WritesSoundtrackOnlyWhenPresent) {
  Project project;
  // An absent soundtrack leaves its key out altogether, while the seven others are written even
  // when their lists are empty.
  const Json json = toJson(project);
  EXPECT_FALSE(json.contains("soundtrack"));
  for (const char* key :
       {"schemaVersion", "sequence", "assets", "clips", "overlay", "export", "grants"})
    EXPECT_TRUE(json.contains(key)) << key;
  EXPECT_EQ(fromJson<Project>(json), project);
}

}  // namespace
}  // namespace quorvale
