/*
 * Tables of inputs and expected answers drive both path functions, and a failing row prints its
 * own texts.
 */
#include "core/base/path_text.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(LastPathComponent, FollowsTheFileSystemRule) {
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"/Photos/IMG_0001.JPG", "IMG_0001.JPG"},
      {"/Photos/Day 1/", "Day 1"},
      {"/Photos/Day 1///", "Day 1"},
      {"/", "/"},
      {"///", "/"},
      {"IMG_0001.JPG", "IMG_0001.JPG"},
      {"relative/dir/file.png", "file.png"},
      {"/top", "top"},
      {"", ""},
  };
  // The row with three trailing slashes shows that the whole run is trimmed, not just one; "///"
  // has nothing left and gives "/".
  for (const auto& c : cases) EXPECT_EQ(lastPathComponent(c.path), c.want) << c.path;
}

TEST(PathIsSameOrInside, ComparesWholeComponents) {
  const struct {
    const char* path;
    const char* folder;
    bool want;
  } cases[] = {
      {"/a", "/a", true},         {"/a/b.jpg", "/a", true},  {"/a/b/c.jpg", "/a", true},
      {"/ab/c.jpg", "/a", false}, {"/a", "/a/b", false},     {"/anything", "/", true},
      {"/", "/", true},           {"/A/b.jpg", "/a", false}, {"", "/a", false},
  };
  // Argument order matters, as /a is not inside /a/b, and so does case, as /A/b.jpg is not inside
  // /a.
  for (const auto& c : cases) {
    EXPECT_EQ(pathIsSameOrInside(c.path, c.folder), c.want) << c.path << " in " << c.folder;
  }
}

}  // namespace
}  // namespace quorvale
