/*
 * Runs the project queries on small hand-made projects, with no files behind the photo names. One
 * mixed list covers the name stripping, and default clips with or without a transition cover the
 * rest.
 */
#include "devmodes/selfcheck/harness/project_queries.hpp"

#include <gtest/gtest.h>

namespace quorvale::selfcheck {
namespace {

TEST(ProjectQueries, ClipNumbersStripOnlyTheSamplePiecesAndMarkMissingPhotos) {
  Project project;
  std::vector<MediaAsset> assets;
  std::vector<Clip> clips;
  // Only the first name loses both pieces. The second has neither, the third keeps its upper-case
  // ending, and the fourth keeps its lower-case prefix.
  for (const char* name : {"Sunrise 005.jpg", "Beach.png", "Sunrise 012.JPG", "sunrise 7.jpg"}) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.fileName = name;
    assets.push_back(asset);
    Clip clip;
    clip.assetID = asset.id;
    clips.push_back(clip);
  }
  // No asset carries this id, so the clip must come out as "?".
  Clip orphan;
  orphan.assetID = Uuid::random();
  clips.push_back(orphan);
  project.assets = CowList<MediaAsset>(assets);
  project.clips = CowList<Clip>(clips);
  EXPECT_EQ(clipNumbers(project),
            (std::vector<std::string>{"005", "Beach.png", "012.JPG", "sunrise 7", "?"}));
  EXPECT_EQ(assetFileNames(assets).front(), "Sunrise 005.jpg");
  EXPECT_TRUE(containsClipID(clips, orphan.id));
  EXPECT_FALSE(containsClipID(clips, Uuid::random()));
}

TEST(ProjectQueries, Transitions) {
  EXPECT_TRUE(noClipHasTransition({}));
  EXPECT_TRUE(clipsWithTransition({}).empty());
  Clip cut;
  Clip dissolve;
  // Having a transition at all is what counts; its contents stay at their defaults.
  dissolve.transitionOut = Transition{};
  EXPECT_FALSE(noClipHasTransition({cut, dissolve}));
  const auto with = clipsWithTransition({cut, dissolve, cut});
  ASSERT_EQ(with.size(), 1u);
  EXPECT_EQ(with[0].id, dissolve.id);
}

}  // namespace
}  // namespace quorvale::selfcheck
