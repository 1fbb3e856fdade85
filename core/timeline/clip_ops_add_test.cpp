/*
 * Checks how assets enter a project and how new clips enter its timeline. The asset tests use real
 * files and symbolic links, because duplicates are recognised by resolved path; the clip tests
 * work on numbered projects in memory. Several tests keep a copy of the project from before a call
 * and check that an operation with no effect leaves the list storage shared, which equal contents
 * alone wouldn't show. Random motion is driven by seeded generators, so a failure can be repeated.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>

#include "core/timeline/clip_ops.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Every call draws a new identifier, so two assets for one file differ in everything but the file.
// The path is kept as given and the file needn't exist.
MediaAsset photoAt(const fs::path& path) {
  MediaAsset asset;
  asset.id = Uuid::random();
  asset.path = path.string();
  asset.fileName = path.filename().string();
  return asset;
}

std::vector<std::string> pathsOf(const std::vector<MediaAsset>& assets) {
  std::vector<std::string> out;
  for (const MediaAsset& asset : assets) out.push_back(asset.path);
  return out;
}

class AddAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running side by side out of each other's folder.
    // Clearing it first removes what an interrupted run with the same number may have left, which
    // would make creating the links fail.
    folder_ = fs::temp_directory_path() / ("add-assets-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
      std::ofstream(folder_ / "photos" / name) << name;
    // Two ways to reach a photo indirectly: a link to the file itself, and a link to the folder
    // above it, where the last part of the path is an ordinary file.
    fs::create_symlink(folder_ / "photos" / "a.jpg", folder_ / "alias of a.jpg");
    fs::create_directory_symlink(folder_ / "photos", folder_ / "shortcut");
  }
  // remove_all deletes symbolic links themselves without following them, so the order of links and
  // targets doesn't matter.
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(AddAssets, EachFileOnceHoweverItIsReached) {
  Project project;
  const MediaAsset a = photoAt(folder_ / "photos" / "a.jpg");
  ASSERT_EQ(ClipOps::addAssets(std::vector{a}, project).size(), 1u);

  const MediaAsset b = photoAt(folder_ / "photos" / "b.jpg");
  const MediaAsset c = photoAt(folder_ / "shortcut" / "c.jpg");
  // Shares c's identifier but names another file, one that doesn't exist on disk. It must still be
  // accepted, so resolving a path can't depend on the file being there.
  MediaAsset sameIDOtherFile = c;
  sameIDOtherFile.path = (folder_ / "photos" / "missing.jpg").string();
  const std::vector<MediaAsset> batch = {
      photoAt(folder_ / "alias of a.jpg"),  // a link to a photo already in the project
      b,
      photoAt(folder_ / "photos" / "." / "b.jpg"),  // b again within the batch
      c,
      photoAt(folder_ / "photos" / "c.jpg"),  // c, reached without the folder link
      sameIDOtherFile,                        // identifiers do not decide, paths do
      photoAt(folder_ / "photos" / ".." / "photos" / "a.jpg"),
  };
  // Of the seven entries three are new: b, c and the missing file. The other four resolve to a.jpg
  // twice, and to b.jpg and c.jpg once more each.
  const auto added = ClipOps::addAssets(batch, project);
  EXPECT_EQ(pathsOf(added), (std::vector{b.path, c.path, sameIDOtherFile.path}));
  // Assets keep the path they came with; only the comparison resolves it.
  EXPECT_EQ(pathsOf(project.assets.toVector()),
            (std::vector{a.path, b.path, c.path, sameIDOtherFile.path}));

  // A batch of files already present changes nothing and leaves the list shared.
  const Project before = project;
  EXPECT_TRUE(ClipOps::addAssets(batch, project).empty());
  EXPECT_TRUE(sharesStorage(before.assets, project.assets));
}

TEST(InsertClips, NewClipsTakeTheSequenceDefaults) {
  Project project = timeline(2);
  project.sequence.defaultClipFrames = 45;
  project.sequence.defaultTransition = Transition{TransitionKind::push, 9, Direction::up};
  // Set to a definite value so that the empty fit expected below shows that the clip doesn't take
  // a copy of the sequence's fit.
  project.sequence.defaultFit = FitMode::fill;
  const auto plain = ClipOps::appendClips(std::vector{assetID(0)}, project);
  ASSERT_EQ(plain.size(), 1u);
  const Clip& made = project.clips[2];
  EXPECT_EQ(made.id, plain[0]);
  // The project already has a clip of this asset, so the new clip must differ from it by
  // identifier.
  EXPECT_NE(made.id, clipID(0));
  EXPECT_EQ(made.assetID, assetID(0));
  EXPECT_EQ(made.durationFrames, 45);
  EXPECT_EQ(made.fit, std::nullopt);
  EXPECT_EQ(made.transform, ClipTransform::identity());
  EXPECT_EQ(made.motion, Motion::none());
  EXPECT_EQ(made.adjust, ColorAdjust::neutral());
  EXPECT_EQ(made.transitionOut, std::nullopt);
  EXPECT_EQ(made.caption, std::nullopt);

  // With automatic transitions every new clip carries the default, the last one too.
  project.sequence.autoTransition = true;
  ClipOps::appendClips(std::vector{assetID(1), assetID(0)}, project);
  ASSERT_EQ(project.clips.size(), 5u);
  EXPECT_EQ(project.clips[3].transitionOut, project.sequence.defaultTransition);
  EXPECT_EQ(project.clips[4].transitionOut, project.sequence.defaultTransition);
}

TEST(InsertClips, SlotIsClampedAndUnknownAssetsAreSkipped) {
  struct Row {
    std::int64_t index;
    std::vector<Uuid> assets;
    std::vector<int> expected;  // -1 marks a new clip
  };
  const Uuid unknown = Uuid::random();
  // Against 5 clips, the extreme 64-bit values check that clamping neither wraps nor overflows,
  // and 5 is the highest slot valid as it stands. The last two rows make no clip, once from an
  // unknown asset and once from an empty batch.
  const std::vector<Row> rows = {
      {-3, {assetID(1)}, {-1, 0, 1, 2, 3, 4}},
      {std::numeric_limits<std::int64_t>::min(), {assetID(1)}, {-1, 0, 1, 2, 3, 4}},
      {1000, {assetID(1)}, {0, 1, 2, 3, 4, -1}},
      {std::numeric_limits<std::int64_t>::max(), {assetID(1)}, {0, 1, 2, 3, 4, -1}},
      {5, {assetID(1)}, {0, 1, 2, 3, 4, -1}},
      {2, {assetID(4), unknown, assetID(4)}, {0, 1, -1, -1, 2, 3, 4}},
      {2, {unknown}, {0, 1, 2, 3, 4}},
      {2, {}, {0, 1, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    Project project = timeline(5);
    const Project before = project;
    const auto made = ClipOps::insertClips(row.assets, row.index, project);
    EXPECT_EQ(order(project), row.expected);
    // Collects, in timeline order, the clips the old project didn't have. Equality with the
    // returned list then checks both its contents and its order.
    std::vector<Uuid> newIDs;
    for (const Clip& clip : project.clips)
      if (!before.clipIndex(clip.id)) newIDs.push_back(clip.id);
    EXPECT_EQ(made, newIDs);
    if (made.empty()) {
      EXPECT_TRUE(sharesStorage(before.clips, project.clips));
    }
  }
}

TEST(InsertClips, AlternateMotionFollowsTheTimelinePosition) {
  Project project;
  project.assets.assign({numberedPhoto(0)});
  project.sequence.autoMotion = MotionStyle::alternate;
  project.sequence.autoMotionAmount = 0.7;
  // The same asset four times gives four clips, one for each step of the cycle.
  const std::vector<Uuid> four(4, assetID(0));
  ClipOps::insertClips(four, 0, project);
  std::vector<MotionPreset> presets;
  for (const Clip& clip : project.clips) {
    presets.push_back(clip.motion.preset);
    EXPECT_EQ(clip.motion.amount, 0.7);
    EXPECT_EQ(clip.motion.easing, Easing::easeInOut);
  }
  EXPECT_EQ(presets, (std::vector{MotionPreset::zoomIn, MotionPreset::zoomOut,
                                  MotionPreset::panRight, MotionPreset::panLeft}));
  // This clip lands at position 4, where the cycle starts again. The next one goes to position 5
  // alone in its batch, so a count within the batch would wrongly give it the first preset.
  ClipOps::appendClips(std::vector{assetID(0)}, project);
  const auto made = ClipOps::insertClips(std::vector{assetID(0)}, 5, project);
  EXPECT_EQ(project.clips[5].id, made[0]);
  EXPECT_EQ(project.clips[5].motion.preset, MotionPreset::zoomOut);  // 5 mod 4 = 1
}

TEST(InsertClips, RandomMotionNeverRepeatsTheClipBefore) {
  Project start = timeline(3);
  start.sequence.autoMotion = MotionStyle::random;
  // Clip 1 sits just before the insertion slot 2, so the first new clip is barred from panUp as
  // well.
  start.clips.modify(1, [](Clip& clip) { clip.motion.preset = MotionPreset::panUp; });
  const std::vector<Uuid> many(40, assetID(2));
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    Project project = start;
    std::mt19937_64 generator(seed);
    ClipOps::insertClips(many, 2, generator, project);
    ASSERT_EQ(project.clips.size(), 43u);
    // Positions 2 to 41 hold the 40 new clips. Position 42 is the old third clip, moved along with
    // its own motion, so it is left out of the comparison.
    for (std::size_t i = 2; i < 42; ++i) {
      const MotionPreset preset = project.clips[i].motion.preset;
      EXPECT_NE(preset, MotionPreset::none);
      EXPECT_NE(preset, project.clips[i - 1].motion.preset) << "seed " << seed << " at " << i;
    }
    // The same generator state gives the same presets.
    Project again = start;
    // A second generator with the same seed, used on an untouched copy of the start, has to repeat
    // every draw.
    std::mt19937_64 same(seed);
    ClipOps::insertClips(many, 2, same, again);
    for (std::size_t i = 0; i < project.clips.size(); ++i)
      EXPECT_EQ(project.clips[i].motion, again.clips[i].motion);
  }
}

TEST(AutoMotionPreset, RandomDrawsAmongTheOtherMovingPresets) {
  std::mt19937_64 generator(3);
  std::map<MotionPreset, int> seen;
  // With zoomOut ruled out, five presets share 3000 draws, 600 each on average. The standard
  // deviation is about 22, so a tolerance of 120 leaves ample room while still catching a clear
  // bias.
  for (int i = 0; i < 3000; ++i)
    ++seen[ClipOps::autoMotionPreset(MotionStyle::random, 0, MotionPreset::zoomOut, generator)];
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_FALSE(seen.contains(MotionPreset::zoomOut));
  for (const auto& [preset, n] : seen) EXPECT_NEAR(n, 600, 120) << rawValue(preset);
  // A clip before without motion rules nothing out.
  seen.clear();
  // Six presets now share 600 draws, about 100 each, so one that stayed unseen would point to a
  // wrong exclusion rather than to chance.
  for (int i = 0; i < 600; ++i)
    ++seen[ClipOps::autoMotionPreset(MotionStyle::random, 9, MotionPreset::none, generator)];
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(ClipOps::autoMotionPreset(MotionStyle::none, 3, std::nullopt, generator),
            MotionPreset::none);
  // 7 mod 4 = 3, the last entry of the cycle.
  EXPECT_EQ(ClipOps::autoMotionPreset(MotionStyle::alternate, 7, std::nullopt, generator),
            MotionPreset::panLeft);
}

}  // namespace
}  // namespace quorvale
