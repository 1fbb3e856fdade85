/*
 * Pins the exact text of `describe`, with five different numbers so that two swapped fields would
 * show.
 */
#include "devmodes/selfcheck/run/fixtures.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace quorvale::devmodes {
namespace {

TEST(ImportSummaryDescription, NamesEveryFieldInOrder) {
  const app::ImportSummary summary{48, 47, 2, 1, 3};
  EXPECT_EQ(
      describe(summary),
      "ImportSummary(added: 48, addedToTimeline: 47, duplicates: 2, unsupported: 1, failed: 3)");
}

}  // namespace
}  // namespace quorvale::devmodes
