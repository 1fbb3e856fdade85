/*
 * Covers AccessGrant's JSON form, equality, hash and coverage on hand-built values, then the
 * making of grants on real files. The MakingAGrant fixture gives the later tests a folder, a key
 * stored in it and an unconfined sandbox, so they use neither the user's key nor the process's
 * sandbox.
 */
#include "core/model/access_grant.hpp"

#include <gtest/gtest.h>

#include "core/platform/files/bookmark.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

TEST(AccessGrant, RoundTripsKeepingTheBookmarkBytes) {
  // The keys stand in the order in which dump() writes them, so the output can be compared with
  // this text directly.
  const char* text = R"({"bookmark":"AAEC/f7/","isDirectory":true,"path":"/Users/me/Photos"})";
  const auto grant = fromJson<AccessGrant>(Json::parse(text));
  ASSERT_TRUE(grant.has_value());
  EXPECT_EQ(grant->path, "/Users/me/Photos");
  EXPECT_TRUE(grant->isDirectory);
  EXPECT_EQ(grant->bookmark, (std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0xFD, 0xFE, 0xFF}));
  EXPECT_EQ(toJson(*grant).dump(), text);

  const AccessGrant empty{"/a.jpg", false, {}};
  EXPECT_EQ(toJson(empty)["bookmark"], "");
  EXPECT_EQ(fromJson<AccessGrant>(toJson(empty)), empty);
}

TEST(AccessGrant, EveryKeyIsRequired) {
  // One fault per entry: a key left out, a value of the wrong type (0 is not accepted as false),
  // malformed base64, including "AA=" with its padding cut short, and an array in place of the
  // object.
  for (const char* broken : {
           R"({"isDirectory":false,"bookmark":"AA=="})",
           R"({"path":"/a","bookmark":"AA=="})",
           R"({"path":"/a","isDirectory":false})",
           R"({"path":"/a","isDirectory":0,"bookmark":"AA=="})",
           R"({"path":7,"isDirectory":false,"bookmark":"AA=="})",
           R"({"path":"/a","isDirectory":false,"bookmark":[0]})",
           R"({"path":"/a","isDirectory":false,"bookmark":null})",
           R"({"path":"/a","isDirectory":false,"bookmark":"not base64!"})",
           R"({"path":"/a","isDirectory":false,"bookmark":"AA="})",
           R"(["/a",false,"AA=="])",
       }) {
    EXPECT_FALSE(fromJson<AccessGrant>(Json::parse(broken)).has_value()) << broken;
  }
}

TEST(AccessGrant, EqualityAndHashCoverAllThreeFields) {
  const AccessGrant base{"/a", false, {1, 2, 3}};
  const std::hash<AccessGrant> hash;
  EXPECT_EQ(hash(base), hash(AccessGrant(base)));
  // Each differs from base in one field, the last only in the bookmark's length. std::hash doesn't
  // promise different hashes for different values, but a match here would suggest that a field
  // isn't hashed.
  for (const AccessGrant& other :
       {AccessGrant{"/b", false, {1, 2, 3}}, AccessGrant{"/a", true, {1, 2, 3}},
        AccessGrant{"/a", false, {1, 2, 4}}, AccessGrant{"/a", false, {1, 2}}}) {
    EXPECT_NE(other, base);
    EXPECT_NE(hash(other), hash(base));
  }
}

TEST(AccessGrant, CoversItsPathAndForAFolderWhatLiesBelow) {
  const AccessGrant folder{"/a", true, {}};
  const AccessGrant root{"/", true, {}};
  const AccessGrant file{"/a/b.jpg", false, {}};
  // "/ab/c.jpg" begins with the text "/a" yet lies outside that folder, so a bare prefix test
  // would fail here. A file's grant covers neither its parent nor a path below itself.
  const struct {
    const AccessGrant& grant;
    const char* path;
    bool want;
  } cases[] = {
      {folder, "/a", true},
      {folder, "/a/b.jpg", true},
      {folder, "/a/b/c.jpg", true},
      {folder, "/ab/c.jpg", false},
      {folder, "/A/b.jpg", false},
      {folder, "/", false},
      {root, "/", true},
      {root, "/x/y.jpg", true},
      {file, "/a/b.jpg", true},
      {file, "/a/b.jpg/c", false},
      {file, "/a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.grant.covers(c.path), c.want) << c.grant.path << " covers " << c.path;
  }
}

class MakingAGrant : public ::testing::Test {
 protected:
  // Must stay declared before key, whose initialiser puts its file in this folder.
  fixtures::ScratchFolder folder;
  BookmarkKey key = *BookmarkKey::loadOrCreate(folder / "key");
  SimulatedSandbox unconfined;
};

TEST_F(MakingAGrant, TakesTheCanonicalPathAndAResolvableBookmark) {
  const auto photo = folder.write("Trip/a.jpg", "photo");
  std::filesystem::create_directory_symlink(folder / "Trip", folder / "Link");

  // Link leads to Trip, ".." leads back to the folder, and the second Link to Trip again, so the
  // canonical path is Trip/a.jpg.
  const auto grant = AccessGrant::make(folder / "Link/../Link/./a.jpg", key, unconfined);
  ASSERT_TRUE(grant.has_value());
  EXPECT_EQ(grant->path, photo.string());
  EXPECT_FALSE(grant->isDirectory);
  const auto resolved = resolveBookmark(grant->bookmark, key);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->path, photo);

  // Joined as text to keep the trailing slash, which the canonical path drops along with the
  // link's name.
  const auto folderGrant = AccessGrant::make(folder.path().string() + "/Link/", key, unconfined);
  ASSERT_TRUE(folderGrant.has_value());
  EXPECT_EQ(folderGrant->path, (folder / "Trip").string());
  EXPECT_TRUE(folderGrant->isDirectory);
  EXPECT_TRUE(folderGrant->covers(grant->path));

  EXPECT_FALSE(AccessGrant::make(folder / "missing.jpg", key, unconfined).has_value());
}

TEST_F(MakingAGrant, InsideASandboxNeedsAFileTheProcessMayRead) {
  const auto photo = folder.write("Photos/a.jpg", "photo");
  SimulatedSandbox sandbox({folder / "Container"});
  EXPECT_FALSE(AccessGrant::make(photo, key, sandbox).has_value());
  // Handing the photo over is the only change between the two calls, so the sandbox alone decides
  // the result.
  sandbox.handOver(photo);
  EXPECT_TRUE(AccessGrant::make(photo, key, sandbox).has_value());
}

}  // namespace
}  // namespace quorvale
