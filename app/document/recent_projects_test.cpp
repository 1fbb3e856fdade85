/*
 * Runs the recent list against real files in a temporary folder, since entries count only while
 * their files exist.
 */
#include "app/document/recent_projects.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

namespace quorvale::app {
namespace recent_projects_test {

namespace fs = std::filesystem;

TEST(RecentProjects, KeepsTheLastTenThatStillExistNewestFirst) {
  QTemporaryDir folder;
  const fs::path root = folder.path().toStdString();
  // The subfolder doesn't exist yet, so the first note has to create it.
  RecentProjects recent(root / "Quorvale" / "recent-projects.json");
  std::vector<fs::path> files;
  // Twelve files against ten places: p0 and p1 fall out, leaving p11 first and p2 last.
  for (int i = 0; i < 12; ++i) {
    files.push_back(root / ("p" + std::to_string(i) + ".quorvale"));
    std::ofstream(files.back()) << "{}";
    recent.note(files.back());
  }
  auto listed = recent.files();
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed.front(), files[11]);
  EXPECT_EQ(listed.back(), files[2]);

  recent.note(files[5]);  // reopened: moves to the front, once
  listed = recent.files();
  EXPECT_EQ(listed.front(), files[5]);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), files[5]), 1);

  // Only the project file is deleted; the list file still names it, and reading filters it out.
  fs::remove(files[11]);
  listed = recent.files();
  EXPECT_EQ(std::find(listed.begin(), listed.end(), files[11]), listed.end());
}

TEST(RecentProjects, AListThatIsNotJSONReadsAsEmptyUntilTheNextWrite) {
  QTemporaryDir folder;
  const fs::path root = folder.path().toStdString();
  const fs::path list = root / "recent-projects.json";
  std::ofstream(list) << "garbage";
  RecentProjects recent(list);
  EXPECT_TRUE(recent.files().empty());
  std::ofstream(root / "a.quorvale") << "{}";
  // Starts from the empty reading, so the garbage is replaced by a list of one.
  recent.note(root / "a.quorvale");
  EXPECT_EQ(recent.files(), std::vector<fs::path>{root / "a.quorvale"});
  // An empty path means that no list is kept.
  EXPECT_TRUE(RecentProjects({}).files().empty());
}

}  // namespace recent_projects_test
}  // namespace quorvale::app
