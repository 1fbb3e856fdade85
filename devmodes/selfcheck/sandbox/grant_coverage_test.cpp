/*
 * Checks the path rules on hand-made grants and projects, with no file on disk. The helpers build
 * values that carry just what the rules read: a path, a folder flag and an empty bookmark.
 */
#include "devmodes/selfcheck/sandbox/grant_coverage.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes::sandbox {
namespace {

AccessGrant folder(std::string path) {
  return {std::move(path), true, {}};
}
AccessGrant file(std::string path) {
  return {std::move(path), false, {}};
}

TEST(GrantCoverage, CoversExactFilesAndWhatLiesBelowAFolder) {
  struct Case {
    std::vector<AccessGrant> grants;
    const char* path;
    bool covered;
  };
  const Case cases[] = {
      {{folder("/")}, "/anything/at/all.jpg", true},
      {{folder("/a/b")}, "/a/b/c", true},
      {{folder("/a/b")}, "/a/b/c/d.jpg", true},
      {{folder("/a/b")}, "/a/bc", false},
      {{folder("/a/b")}, "/a/b", true},
      {{file("/a/b")}, "/a/b/c", false},
      {{file("/a/b.jpg")}, "/a/b.jpg", true},
      {{file("/")}, "/a", false},
      {{}, "/a", false},
      {{file("/x"), folder("/y")}, "/y/z", true},
  };
  for (const Case& c : cases) EXPECT_EQ(isCovered(c.path, c.grants), c.covered) << c.path;

  // "/y2/3.jpg" begins with the letters of "/y" but has no separator after them, so it stays
  // uncovered; the result follows the order of needed, not of the grants.
  const std::vector<std::string> needed{"/y/1.jpg", "/x", "/z/2.jpg", "/y2/3.jpg"};
  const std::vector<AccessGrant> grants{file("/x"), folder("/y")};
  EXPECT_EQ(uncoveredPaths(needed, grants), (std::vector<std::string>{"/z/2.jpg", "/y2/3.jpg"}));
}

MediaAsset asset(std::string path) {
  MediaAsset a;
  a.path = std::move(path);
  return a;
}

TEST(GrantCoverage, LoosePhotosAreThoseOutsideTheFirstFolderGrant) {
  Project project;
  project.assets.assign(
      {asset("/p/1.jpg"), asset("/q/2.jpg"), asset("/p/sub/3.jpg"), asset("/pp/4.jpg")});
  // The file grant comes first and must be passed over. "/q" is a folder grant too, but only the
  // first one counts, so "/q/2.jpg" is loose although two grants cover it.
  project.grants.assign({file("/q/2.jpg"), folder("/p"), folder("/q")});
  EXPECT_EQ(grantedFolderPath(project), "/p");
  const auto loose = loosePhotos(project);
  ASSERT_EQ(loose.size(), 2u);
  EXPECT_EQ(loose[0].path, "/q/2.jpg");
  EXPECT_EQ(loose[1].path, "/pp/4.jpg");

  // With no folder grant left, the fallback path has no asset below it and all four photos are
  // loose.
  project.grants.assign({file("/q/2.jpg")});
  EXPECT_EQ(grantedFolderPath(project), "/nowhere");
  EXPECT_EQ(loosePhotos(project).size(), 4u);
}

TEST(GrantCoverage, TheReducedCopyKeepsTwelveClipsAtASmallSize) {
  // 12 is the largest count left uncut and 13 the smallest that loses a clip.
  for (const std::size_t clips : {0u, 12u, 13u, 40u}) {
    Project project;
    std::vector<Clip> list(clips);
    project.clips.assign(list);
    const Project reduced = reducedCopy(project);
    EXPECT_EQ(reduced.clips.size(), std::min<std::size_t>(clips, 12)) << clips;
    EXPECT_EQ(reduced.sequence.size(), (PixelSize{320, 180}));
    if (clips > 0) {
      EXPECT_EQ(reduced.clips[0], project.clips[0]);
    }
  }
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
