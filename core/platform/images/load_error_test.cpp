/*
 * Checks the wording for both kinds of failure, given paths with folders in them, and how two
 * errors compare.
 */
#include "core/platform/images/load_error.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(LoadError, MessageNamesOnlyTheFile) {
  EXPECT_EQ(LoadError::cannotOpen("/Photos/Day 1/notes.txt").message(),
            "Can't open \u201Cnotes.txt\u201D.");
  EXPECT_EQ(LoadError::cannotDecode("/Photos/Day 1/IMG_0001.jpg").message(),
            "Can't decode \u201CIMG_0001.jpg\u201D.");
  // Either field alone, kind or path, makes two errors differ.
  EXPECT_NE(LoadError::cannotOpen("/a.jpg"), LoadError::cannotDecode("/a.jpg"));
  EXPECT_NE(LoadError::cannotOpen("/a.jpg"), LoadError::cannotOpen("/b.jpg"));
}

}  // namespace
}  // namespace quorvale
