/*
 * Checks the stage's two pure helpers on hand-made grants, without a workspace or files on disk.
 */
#include "devmodes/selfcheck/onboarding/access_grants.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes {
namespace {

TEST(AccessGrantsStage, SummaryAndGrantComparison) {
  const std::vector<AccessGrant> grants{{"/run/Granted Folder", true, {1, 2}},
                                        {"/run/Loose/Sunrise 001.jpg", false, {3}},
                                        {"/run/Loose/Sunrise 002.jpg", false, {4}}};
  EXPECT_EQ(grantSummaryText(7, grants),
            "added 7; grants [\"folder Granted Folder\", \"file Sunrise 001.jpg\", \"file Sunrise "
            "002.jpg\"]");
  // No grants still gives a complete line with empty brackets.
  EXPECT_EQ(grantSummaryText(0, {}), "added 0; grants []");

  EXPECT_TRUE(sameGrants(grants, grants));
  // Each variant departs from grants in one respect, so a failure names its cause: here the
  // bookmark bytes, then the order, then the length. Paths and folder flags stay equal in this
  // one.
  auto otherBytes = grants;
  otherBytes[1].bookmark = {9};
  EXPECT_FALSE(sameGrants(grants, otherBytes));
  auto reordered = grants;
  std::swap(reordered[1], reordered[2]);
  EXPECT_FALSE(sameGrants(grants, reordered));
  auto fewer = grants;
  fewer.pop_back();
  EXPECT_FALSE(sameGrants(grants, fewer));
}

}  // namespace
}  // namespace quorvale::devmodes
