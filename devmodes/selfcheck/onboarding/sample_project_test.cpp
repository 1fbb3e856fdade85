/*
 * Builds a real folder tree with a symbolic link in a temporary place and asks
 * generatedInRunFolder about paths inside and outside it, spelled directly and through the link.
 */
#include "devmodes/selfcheck/onboarding/sample_project.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace quorvale::devmodes {
namespace {

TEST(SampleProjectStage, PicturesMustLieInTheRunsOwnFolderUnderTheTemporaryFolder) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const std::filesystem::path root = temporary.path().toStdString();
  const std::filesystem::path folder = root / "run" / "Sample Project";
  std::filesystem::create_directories(folder);
  // The temporary folder reached through a link still holds the folder.
  const std::filesystem::path link = root / "link";
  std::filesystem::create_directory_symlink(root, link);

  // The picture itself is never created; only its folder exists, so the function has to cope with
  // a path whose last part isn't on disk.
  const std::vector<std::string> inside{(folder / "Sunrise 001.jpg").string()};
  EXPECT_TRUE(generatedInRunFolder(inside, folder, root));
  EXPECT_TRUE(generatedInRunFolder(inside, link / "run" / "Sample Project", link));
  EXPECT_TRUE(generatedInRunFolder(inside, folder, link));

  // "Sample Projects" starts with the text "Sample Project", so this fails if paths are compared
  // as plain strings and not part by part.
  EXPECT_FALSE(
      generatedInRunFolder({(root / "run" / "Sample Projects" / "a.jpg").string()}, folder, root));
  EXPECT_FALSE(generatedInRunFolder(inside, folder, root / "elsewhere"));
  EXPECT_FALSE(generatedInRunFolder({"/home/someone/.local/share/Quorvale/a.jpg"}, folder, root));
}

}  // namespace
}  // namespace quorvale::devmodes
