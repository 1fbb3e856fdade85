/*
 * Checks clip removal, moving, duplication and reordering on small numbered timelines, where a
 * clip's number is also its starting position. Each case runs an operation on a project and reads
 * the result back as a list of numbers, with -1 standing for a clip that has a fresh id. Many
 * cases first keep a copy of the project: as the lists are copy-on-write, comparing element
 * addresses afterwards shows whether an operation that changed nothing also wrote nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "core/timeline/clip_ops.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale {
namespace clip_ops_arrange_test {

using namespace testing_support;

// The table covers slots inside, at the edges of and far outside the timeline. `expected` is the
// whole order after the move, and `changed` is both the return value and the choice of whether
// storage must still be shared.
TEST(MoveClips, MovesTheSelectionAsOneBlockToTheSlot) {
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::vector<std::uint32_t> moving;
    std::int64_t slot;
    std::vector<int> expected;
    bool changed;
  };
  const std::vector<Row> rows = {
      {{1, 3}, 5, {0, 2, 4, 1, 3, 5}, true},  // slot 5 less the two moving clips before it
      {{1, 3}, 0, {1, 3, 0, 2, 4, 5}, true},
      {{1, 3}, 6, {0, 2, 4, 5, 1, 3}, true},
      {{3, 1}, 2, {0, 1, 3, 2, 4, 5}, true},  // the set's order plays no part
      {{0, 5}, 3, {1, 2, 0, 5, 3, 4}, true},
      {{4}, 0, {4, 0, 1, 2, 3, 5}, true},
      {{0}, 2, {1, 0, 2, 3, 4, 5}, true},
      {{2}, 2, {0, 1, 2, 3, 4, 5}, false},     // onto its own place: before it
      {{2}, 3, {0, 1, 2, 3, 4, 5}, false},     // or after it
      {{1, 2}, 2, {0, 1, 2, 3, 4, 5}, false},  // a slot inside the block
      {{0}, -7, {0, 1, 2, 3, 4, 5}, false},
      {{0}, lowest, {0, 1, 2, 3, 4, 5}, false},
      {{5}, 1000, {0, 1, 2, 3, 4, 5}, false},
      {{0}, highest, {1, 2, 3, 4, 5, 0}, true},
      {{0, 1, 2, 3, 4, 5}, 3, {0, 1, 2, 3, 4, 5}, false},
      {{}, 3, {0, 1, 2, 3, 4, 5}, false},
      {{77}, 3, {0, 1, 2, 3, 4, 5}, false},  // names no clip
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "slot " << row.slot << ", " << row.moving.size() << " moving");
    Project project = timeline(6);
    // The copy shares its clip storage with `project` until one of them is written to, which is
    // what the address check below relies on.
    const Project before = project;
    EXPECT_EQ(ClipOps::moveClips(clipSet(row.moving), row.slot, project), row.changed);
    EXPECT_EQ(order(project), row.expected);
    if (!row.changed) {
      EXPECT_TRUE(sharesStorage(before.clips, project.clips));
    }
  }
  // With no clips, even a selection that names an id has nothing to move, and slot 0 is the single
  // valid gap.
  Project empty;
  EXPECT_FALSE(ClipOps::moveClips(clipSet({0}), 0, empty));
}

TEST(DeleteClips, RemovesAndCounts) {
  Project project = timeline(5);
  // Id 42 names no clip, so the count covers clips actually removed, not ids passed in.
  EXPECT_EQ(ClipOps::deleteClips(clipSet({1, 3, 42}), project), 2);
  EXPECT_EQ(order(project), (std::vector{0, 2, 4}));
  // Three clips of the fixture's default 3 frames remain: 3 × 3 = 9.
  EXPECT_EQ(project.totalFrames(), 9);
  EXPECT_EQ(project.assets.size(), 5u);  // the photos stay in the bin

  const Project before = project;
  EXPECT_EQ(ClipOps::deleteClips(clipSet({1, 42}), project), 0);
  EXPECT_EQ(ClipOps::deleteClips({}, project), 0);
  EXPECT_TRUE(sharesStorage(before.clips, project.clips));
  EXPECT_EQ(ClipOps::deleteClips(clipSet({0, 2, 4}), project), 3);
  EXPECT_TRUE(project.clips.empty());
}

TEST(RemoveAssets, RemovesThePhotosAndEveryClipShowingThem) {
  Project project = timeline(4);
  // A second clip of photo 2 and a clip of a photo that is not in the bin.
  ClipOps::appendClips(std::vector{assetID(2)}, project);
  const Uuid stray = Uuid::random();
  // Clip 9 shows an asset missing from the bin from the start. It must survive, because its asset
  // id is not among those removed.
  project.clips.push_back(Clip{.id = clipID(9), .assetID = stray});
  project.grants.push_back(AccessGrant{});
  const auto grants = project.grants;

  // The random id matches nothing and must not disturb the two that do. The appended second clip
  // of photo 2 has to go along with clip 2.
  ClipOps::removeAssets({assetID(2), assetID(0), Uuid::random()}, project);
  std::vector<Uuid> left;
  for (const MediaAsset& asset : project.assets) left.push_back(asset.id);
  EXPECT_EQ(left, (std::vector{assetID(1), assetID(3)}));
  EXPECT_EQ(order(project), (std::vector{1, 3, 9}));
  EXPECT_EQ(project.grants, grants);

  // Photo 2 is already gone, so removing it again and removing an empty set must both leave the
  // two lists unwritten.
  const Project before = project;
  ClipOps::removeAssets({assetID(2)}, project);
  ClipOps::removeAssets({}, project);
  EXPECT_TRUE(sharesStorage(before.assets, project.assets));
  EXPECT_TRUE(sharesStorage(before.clips, project.clips));
}

TEST(DuplicateClips, EachCopyFollowsItsSource) {
  Project project = timeline(6);
  // Clip 5 gets a caption, motion and fit of its own, so that the field comparison below would
  // notice a copy that fell back to defaults.
  project.clips.modify(5, [](Clip& clip) {
    clip.caption = Caption{.text = "End"};
    clip.motion = Motion{MotionPreset::panDown, 0.3, Easing::linear};
    clip.fit = FitMode::stretch;
  });
  const Project before = project;
  const auto copies = ClipOps::duplicateClips(clipSet({5, 2, 99}), project);
  EXPECT_EQ(order(project), (std::vector{0, 1, 2, -1, 3, 4, 5, -1}));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0], project.clips[3].id);  // timeline order, whatever the set's order
  EXPECT_EQ(copies[1], project.clips[7].id);
  // The copy of clip 2 lands at index 3. That pushes clip 5 to index 6 and its copy to 7, so each
  // source sits one index before its copy.
  for (std::size_t copy : {3u, 7u}) {
    Clip same = project.clips[copy];
    EXPECT_NE(same.id, project.clips[copy - 1].id);
    // Once the ids are made equal, the comparison covers the remaining fields of the clip.
    same.id = project.clips[copy - 1].id;
    EXPECT_EQ(same, project.clips[copy - 1]);
  }

  Project unchanged = before;
  EXPECT_TRUE(ClipOps::duplicateClips(clipSet({99}), unchanged).empty());
  EXPECT_TRUE(sharesStorage(before.clips, unchanged.clips));
}

// Photos whose names sort against the timeline order: clip n shows "IMG_<10 - n>".
Project namedBackwards(std::uint32_t count) {
  // For five clips the names run from IMG_10 down to IMG_6. The sort cases expect IMG_10 after
  // IMG_9, so the digits must compare as a number; a plain character comparison would put IMG_10
  // first. Keep `count` at 11 or less, as `10 - n` is unsigned.
  Project project = timeline(count);
  std::vector<MediaAsset> assets = project.assets.toVector();
  for (std::uint32_t n = 0; n < count; ++n) {
    assets[n].fileName = "IMG_" + std::to_string(10 - n) + ".jpg";
    assets[n].path = "/Photos/" + assets[n].fileName;
  }
  project.assets.assign(std::move(assets));
  return project;
}

TEST(ReorderClips, PermutesOnlyTheSlotsOfTheScope) {
  struct Row {
    const char* what;
    std::function<void(Project&)> reorder;
    std::vector<int> expected;
  };
  const std::vector<Row> rows = {
      {"sort a scope by name",
       [](Project& p) {
         // Clip 1 shows IMG_9 and clip 3 shows IMG_7, so they trade slots 1 and 3 while 0, 2 and 4
         // stay.
         ClipOps::sortClips(SortKey::name, true, scopeOf({1, 3}), p);
       },
       {0, 3, 2, 1, 4}},
      {"sort all by name",
       [](Project& p) { ClipOps::sortClips(SortKey::name, true, ClipScope::all(), p); },
       {4, 3, 2, 1, 0}},
      {"sort all descending",
       [](Project& p) { ClipOps::sortClips(SortKey::name, false, ClipScope::all(), p); },
       {0, 1, 2, 3, 4}},
      {"reverse a scope",
       [](Project& p) {
         // Id 50 matches no clip and takes no slot, so the reversal runs over slots 0, 2 and 4.
         ClipOps::reverseClips(scopeOf({0, 2, 4, 50}), p);
       },
       {4, 1, 2, 3, 0}},
      {"reverse all",
       [](Project& p) { ClipOps::reverseClips(ClipScope::all(), p); },
       {4, 3, 2, 1, 0}},
      {"reverse one clip",
       [](Project& p) { ClipOps::reverseClips(scopeOf({2}), p); },
       {0, 1, 2, 3, 4}},
      {"reverse nothing known",
       [](Project& p) {
         ClipOps::reverseClips(scopeOf({7, 8}), p);
       },
       {0, 1, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Project project = namedBackwards(5);
    const Project before = project;
    row.reorder(project);
    EXPECT_EQ(order(project), row.expected);
    // Cases that end in the starting order must not have written to the list, even where a sort
    // really ran, as with the descending one.
    if (row.expected == order(before)) {
      EXPECT_TRUE(sharesStorage(before.clips, project.clips));
    }
  }
}

TEST(ReorderClips, SortingPutsClipsOfRemovedPhotosLast) {
  Project project = namedBackwards(5);
  std::vector<MediaAsset> assets = project.assets.toVector();
  assets.erase(assets.begin() + 3);  // clip 3's photo is gone, its clip stays
  // The higher index goes first: erasing index 1 before index 3 would have shifted photo 4 into
  // index 3 and removed the wrong one.
  assets.erase(assets.begin() + 1);
  project.assets.assign(std::move(assets));
  // Direction turns round only the clips whose photo is known. Clips 1 and 3 stay last, in
  // timeline order, both ways.
  for (bool ascending : {true, false}) {
    Project sorted = project;
    ClipOps::sortClips(SortKey::name, ascending, ClipScope::all(), sorted);
    EXPECT_EQ(order(sorted),
              ascending ? (std::vector{4, 2, 0, 1, 3}) : (std::vector{0, 2, 4, 1, 3}));
  }
}

TEST(ReorderClips, SeededShuffleRepeatsAndStaysInItsSlots) {
  const Project start = timeline(30);
  std::unordered_set<Uuid> even;
  for (std::uint32_t n = 0; n < 30; n += 2) even.insert(clipID(n));
  const ClipScope scope = ClipScope::clips(even);

  Project first = start;
  std::mt19937_64 generator(42);
  ClipOps::shuffleClips(scope, generator, first);
  Project second = start;
  // A second generator with the same seed is needed, since the first has advanced during the first
  // shuffle.
  std::mt19937_64 same(42);
  ClipOps::shuffleClips(scope, same, second);
  EXPECT_EQ(order(first), order(second));
  EXPECT_NE(order(first), order(start));

  const auto shuffledOrder = order(first);
  std::vector<int> evens;
  for (std::size_t i = 0; i < shuffledOrder.size(); ++i) {
    if (i % 2 == 1) {
      EXPECT_EQ(shuffledOrder[i], static_cast<int>(i));  // out of scope: untouched
    } else {
      evens.push_back(shuffledOrder[i]);
    }
  }
  // After sorting, the in-scope slots must hold exactly 0, 2, 4 up to 28, which shows that no clip
  // was lost or doubled.
  std::sort(evens.begin(), evens.end());
  for (std::size_t k = 0; k < evens.size(); ++k) EXPECT_EQ(evens[k], static_cast<int>(2 * k));

  Project single = start;
  ClipOps::shuffleClips(scopeOf({4}), generator, single);
  EXPECT_TRUE(sharesStorage(start.clips, single.clips));
}

}  // namespace clip_ops_arrange_test
}  // namespace quorvale
