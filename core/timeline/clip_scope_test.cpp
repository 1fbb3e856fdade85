/*
 * Checks that scopes with the same identifiers are equal and hash alike whatever order their sets
 * iterate in, and that an empty choice stays distinct from the whole project.
 */
#include "core/timeline/clip_scope.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quorvale {
namespace {

TEST(ClipScope, ComparesAndHashesBySetContent) {
  std::vector<Uuid> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(Uuid::random());
  std::unordered_set<Uuid> forwards(ids.begin(), ids.end());
  std::unordered_set<Uuid> backwards(ids.rbegin(), ids.rend());
  backwards.rehash(512);  // another bucket layout, so another iteration order
  const ClipScope a = ClipScope::clips(forwards);
  const ClipScope b = ClipScope::clips(backwards);
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<ClipScope>{}(a), std::hash<ClipScope>{}(b));
  EXPECT_NE(a, ClipScope::clips({ids[0]}));
  // Both sides hold an empty identifier set, so only the flag for the whole project tells them
  // apart.
  EXPECT_NE(ClipScope::all(), ClipScope::clips({}));
  EXPECT_NE(std::hash<ClipScope>{}(ClipScope::all()), std::hash<ClipScope>{}(ClipScope::clips({})));

  EXPECT_TRUE(a.contains(ids[7]));
  EXPECT_FALSE(a.contains(Uuid::random()));
  EXPECT_TRUE(ClipScope::all().contains(Uuid::random()));
  EXPECT_FALSE(ClipScope::clips({}).contains(ids[0]));
}

}  // namespace
}  // namespace quorvale
