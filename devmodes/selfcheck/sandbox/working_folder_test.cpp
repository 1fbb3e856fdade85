/*
 * Exercises the folder and project-file helpers on real files below a temporary directory. The
 * fixture makes that directory empty before each test and deletes it afterwards, so no test sees
 * another's files. The cases cover removal by marker, refusal of foreign folders and links,
 * creation that fails, and projects written and read back.
 */
#include "devmodes/selfcheck/sandbox/working_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/model/project_codec.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::devmodes::sandbox {
namespace {

namespace fs = std::filesystem;

class WorkingFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Within one process the
    // name repeats, which is why anything left there is cleared first.
    root_ = fs::temp_directory_path() / ("sandbox-working-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(WorkingFolderTest, RemovesOnlyAFolderItMadeItself) {
  const fs::path folder = root_ / "Sandbox Check";
  ASSERT_TRUE(recreate(folder));
  EXPECT_TRUE(isOurs(folder));
  std::ofstream(folder / "Check.quorvale") << "{}";
  // Made again: the earlier content goes, the marker stays.
  ASSERT_TRUE(recreate(folder));
  EXPECT_FALSE(fs::exists(folder / "Check.quorvale"));
  EXPECT_TRUE(isOurs(folder));
  EXPECT_TRUE(removeIfOurs(folder));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(removeIfOurs(folder)) << "nothing to remove is no error";
}

TEST_F(WorkingFolderTest, LeavesAFolderWithoutTheMarkerAndNamesIt) {
  const fs::path folder = root_ / "Sandbox Check";
  fs::create_directories(folder / "Holiday");
  std::ofstream(folder / "Holiday" / "keep.jpg") << "precious";
  // Both calls must stop at the same refusal: recreate may not go on to create or mark a folder it
  // wasn't allowed to remove.
  for (const auto& result : {removeIfOurs(folder), recreate(folder)}) {
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(folder.string()), std::string::npos) << result.error();
  }
  EXPECT_TRUE(fs::exists(folder / "Holiday" / "keep.jpg"));

  // A link named like the folder is never followed into what it points at.
  const fs::path link = root_ / "Linked";
  fs::create_directory_symlink(folder, link);
  // The link's target now holds the marker, so isOurs would say yes through the link. Only the
  // test of the entry's own type can refuse it.
  std::ofstream(folder / markerName) << "";
  EXPECT_FALSE(removeIfOurs(link));
  EXPECT_TRUE(fs::exists(folder / "Holiday" / "keep.jpg"));
}

TEST_F(WorkingFolderTest, AFolderThatCannotBeMadeIsAnError) {
  // A plain file as parent makes the folder impossible to create. The removal step finds nothing
  // to remove there, so the error comes from the creation step.
  std::ofstream(root_ / "file") << "x";
  const auto made = recreate(root_ / "file" / "Sandbox Check");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find("can't be created"), std::string::npos) << made.error();
  EXPECT_FALSE(recreate({}));
}

TEST_F(WorkingFolderTest, SavesTheProjectWithAndWithoutItsGrants) {
  const fs::path photo = root_ / "1.jpg";
  std::ofstream(photo) << "x";
  Project project;
  MediaAsset asset;
  asset.path = photo.string();
  project.assets.assign({asset});
  // One grant covers the project's only photo and the other a file no asset uses, so one of the
  // two should survive the snapshot.
  project.grants.assign({AccessGrant{photo.string(), false, {1, 2, 3}},
                         AccessGrant{(root_ / "unused.jpg").string(), false, {4}}});
  app::QuorvaleDocument document(project);

  const auto saved = saveProjectFiles(document, root_);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->grants.size(), 1u) << "pruned to what the project reads";

  const auto withGrants = readProjectFile(root_ / projectFileName);
  const auto withoutGrants = readProjectFile(root_ / projectWithoutGrantsName);
  ASSERT_TRUE(withGrants);
  ASSERT_TRUE(withoutGrants);
  EXPECT_EQ(*withGrants, *saved);
  EXPECT_TRUE(withoutGrants->grants.empty());
  Project expected = *saved;
  expected.grants = {};
  // Comparing the whole project shows that nothing but the grants was dropped.
  EXPECT_EQ(*withoutGrants, expected);
}

TEST_F(WorkingFolderTest, ATruncatedProjectFileFailsWithItsName) {
  Project project;
  const std::string bytes = *ProjectCodec::encode(project);
  const fs::path file = root_ / projectFileName;
  // Half an encoding gives a file that exists but can't be decoded, unlike the absent file at the
  // end.
  const std::string half = bytes.substr(0, bytes.size() / 2);
  ASSERT_TRUE(writeFileAtomically(file, std::span<const char>(half)));
  const auto read = readProjectFile(file);
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("Check.quorvale"), std::string::npos) << read.error();
  EXPECT_FALSE(readProjectFile(root_ / "absent.quorvale"));
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
