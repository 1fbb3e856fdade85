/*
 * Exercises keys and bookmarks against real files in scratch folders. The key tests cover
 * creation, racing creators, damaged files and the per-user location; the bookmark tests share a
 * fixture with a fresh key and cover resolving, staleness and rejection of altered bytes. One test
 * changes XDG_CONFIG_HOME for the whole process and has to put it back.
 */
#include "core/platform/files/bookmark.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "core/platform/files/scratch_folder.hpp"

namespace quorvale {
namespace {

using fixtures::ScratchFolder;

std::vector<std::uint8_t> keyBytes(const BookmarkKey& key) {
  return {key.bytes().begin(), key.bytes().end()};
}

TEST(BookmarkKey, IsCreatedOnceWithOwnerOnlyPermissions) {
  const ScratchFolder folder;
  // Neither parent folder has been made here, so loadOrCreate has to create both.
  const auto file = folder / "config/Quorvale/bookmark.key";
  const auto first = BookmarkKey::loadOrCreate(file);
  ASSERT_TRUE(first.has_value()) << first.error().message();

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, static_cast<off_t>(BookmarkKey::size));
  EXPECT_NE(keyBytes(*first), std::vector<std::uint8_t>(BookmarkKey::size, 0));

  const auto again = BookmarkKey::loadOrCreate(file);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(keyBytes(*again), keyBytes(*first));
  // Nothing but the key is left in the folder (no temporaries).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(BookmarkKey, ConcurrentCreatorsAgreeOnOneKey) {
  const ScratchFolder folder;
  const auto file = folder / "bookmark.key";
  std::vector<std::vector<std::uint8_t>> keys(8);
  {
    // The inner scope joins the threads when the vector is destroyed, before the keys are
    // compared. Each thread writes only its own element, and a failed load leaves that element
    // empty, which the size check below catches.
    std::vector<std::jthread> threads;
    for (auto& key : keys) {
      threads.emplace_back([&] {
        if (auto loaded = BookmarkKey::loadOrCreate(file)) key = keyBytes(*loaded);
      });
    }
  }
  for (const auto& key : keys) {
    ASSERT_EQ(key.size(), BookmarkKey::size);
    EXPECT_EQ(key, keys.front());
  }
}

TEST(BookmarkKey, ADamagedKeyFileIsAnErrorAndIsKept) {
  const ScratchFolder folder;
  const auto file = folder.write("bookmark.key", "short");
  EXPECT_FALSE(BookmarkKey::loadOrCreate(file).has_value());
  EXPECT_EQ(std::filesystem::file_size(file), 5u);
  // An empty path, which userKeyFile gives without a home, fails before anything is read or
  // created.
  EXPECT_FALSE(BookmarkKey::loadOrCreate({}).has_value());
}

TEST(BookmarkKey, UserKeyLivesInTheConfigurationFolder) {
  const ScratchFolder folder;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards `old` only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  EXPECT_EQ(BookmarkKey::userKeyFile(), folder / "Quorvale/bookmark.key");
  const auto key = BookmarkKey::forUser();
  // EXPECT rather than ASSERT: a failed ASSERT would return at once and leave the variable changed
  // for later tests.
  EXPECT_TRUE(key.has_value());
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Quorvale/bookmark.key"));
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

class BookmarkTest : public ::testing::Test {
 protected:
  // Must stay declared before `key`, whose initializer creates its file in this folder.
  ScratchFolder folder;
  BookmarkKey key = *BookmarkKey::loadOrCreate(folder / "key");
};

TEST_F(BookmarkTest, ResolvesToTheCanonicalPathOfFilesAndFolders) {
  const auto photo = folder.write("Trip/a.jpg", "photo");
  std::filesystem::create_directory_symlink(folder / "Trip", folder / "Link");

  const auto bookmark = makeBookmark(folder / "Link/./a.jpg", key);
  ASSERT_TRUE(bookmark.has_value());
  EXPECT_EQ(resolveBookmark(*bookmark, key), (ResolvedBookmark{photo, false, false}));

  const auto folderBookmark = makeBookmark(folder / "Link", key);
  ASSERT_TRUE(folderBookmark.has_value());
  // The bookmark was made through Link, yet the recorded path names Trip, since the link was
  // resolved when making it.
  EXPECT_EQ(resolveBookmark(*folderBookmark, key),
            (ResolvedBookmark{folder / "Trip", true, false}));

  EXPECT_EQ(makeBookmark(folder / "missing.jpg", key).error(), BookmarkError::fileNotFound);
}

TEST_F(BookmarkTest, AReplacedFileResolvesStaleAndAMissingOneFails) {
  const auto photo = folder.write("a.jpg", "old");
  const auto bookmark = makeBookmark(photo, key);
  ASSERT_TRUE(bookmark.has_value());

  // The new file exists before the old one goes, so it can't reuse the old inode.
  const auto replacement = folder.write("b.jpg", "new");
  std::filesystem::rename(replacement, photo);
  // The path is the same but the inode differs, so it still resolves, with isStale true.
  EXPECT_EQ(resolveBookmark(*bookmark, key), (ResolvedBookmark{photo, false, true}));

  std::filesystem::remove(photo);
  EXPECT_EQ(resolveBookmark(*bookmark, key).error(), BookmarkError::fileNotFound);
}

TEST_F(BookmarkTest, AnyEditOrAnotherKeyFailsToResolve) {
  const auto photo = folder.write("a.jpg", "photo");
  const auto bookmark = *makeBookmark(photo, key);

  for (std::size_t i = 0; i < bookmark.size(); ++i) {
    auto edited = bookmark;
    // Flipping one bit is enough: bytes 0 to 3 break the magic, byte 4 turns version 1 into 33,
    // and every later byte makes the signature differ.
    edited[i] ^= 0x20;
    EXPECT_FALSE(resolveBookmark(edited, key).has_value()) << "byte " << i;
  }
  for (std::size_t length = 0; length < bookmark.size(); ++length) {
    // Lengths below 58 stop at the size checks; longer ones take the wrong 32 bytes for the
    // signature and fail to match.
    EXPECT_FALSE(resolveBookmark(std::span(bookmark).first(length), key).has_value()) << length;
  }
  auto longer = bookmark;
  // The extra byte shifts the split between body and signature by one, so the signature no longer
  // matches.
  longer.push_back(0);
  EXPECT_FALSE(resolveBookmark(longer, key).has_value());

  const ScratchFolder elsewhere;
  const auto otherKey = *BookmarkKey::loadOrCreate(elsewhere / "key");
  EXPECT_EQ(resolveBookmark(bookmark, otherKey).error(), BookmarkError::signatureMismatch);

  auto newer = bookmark;
  // Offset 4 is the version byte. The old signature no longer fits either, but the version is
  // checked first, so that is the error reported.
  newer[4] = 2;
  EXPECT_EQ(resolveBookmark(newer, key).error(), BookmarkError::unsupportedVersion);
  // Six bytes pass the first size check, so it is the comparison with the magic that rejects them.
  const std::vector<std::uint8_t> foreign{0x62, 0x6F, 0x6F, 0x6B, 0x00, 0x00};
  EXPECT_EQ(resolveBookmark(foreign, key).error(), BookmarkError::malformed);
}

}  // namespace
}  // namespace quorvale
