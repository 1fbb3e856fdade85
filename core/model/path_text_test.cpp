/*
 * Checks the last path component over a table of absolute, relative, slash-ended and slash-only
 * paths.
 */
#include "core/model/path_text.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// The empty path has no slash, so it gives empty text and not "/".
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
  for (const auto& c : cases) EXPECT_EQ(lastPathComponent(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace quorvale
