/*
 * Runs TestEnvironment against real files in a temporary folder, with the variables that lead to
 * the user's folders pointed into it. The usual course is to call make(), write files as a run
 * would, call cleanUp() and look at what is left on disk. Order carries the meaning: a file put
 * down before make() stands for the user's own, one put down after it for the run's.
 */
#include "app/settings/test_environment.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "core/platform/files/atomic_file.hpp"
#include "core/platform/system/environment_override.hpp"

namespace quorvale::app {
namespace test_environment_test {

using fixtures::EnvironmentOverride;
namespace fs = std::filesystem;

// Members are built in order and destroyed in reverse. The folder comes first because the
// overrides' initialisers call root(), and so it is also deleted last. The config, data and cache
// folders aren't created here, so they count as new unless a test makes them before make().
class TestEnvironmentTest : public ::testing::Test {
 protected:
  fs::path root() const { return fs::path(folder_.path().toStdString()); }
  // The temporary stream closes at the end of its statement, so the bytes are in the file before
  // the next step reads it.
  static void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::unique_ptr<TestEnvironment> make(
      TestEnvironment::Mode mode = TestEnvironment::Mode::smokeTest) {
    auto environment = TestEnvironment::make(mode);
    EXPECT_TRUE(environment.has_value());
    return environment ? std::move(*environment) : nullptr;
  }

  QTemporaryDir folder_;
  EnvironmentOverride config_{"XDG_CONFIG_HOME", (root() / "config").c_str()};
  EnvironmentOverride data_{"XDG_DATA_HOME", (root() / "data").c_str()};
  EnvironmentOverride cache_{"XDG_CACHE_HOME", (root() / "cache").c_str()};
  // The run folder is made with a plain mkdir, which needs its parent to exist, so the parent is
  // created first.
  EnvironmentOverride tmp_{"TMPDIR", [this] {
                             fs::create_directories(root() / "tmp");
                             return (root() / "tmp").string();
                           }()};
  // A value inherited from the shell could move the preferences file out of the run folder, where
  // the first test expects it.
  EnvironmentOverride named_{"QUORVALE_TEST_DEFAULTS", nullptr};
};

TEST_F(TestEnvironmentTest, EachRunGetsAPrivateFolderAndPreferencesFile) {
  auto first = make();
  auto second = make();
  EXPECT_NE(first->temporaryDirectory(), second->temporaryDirectory());
  EXPECT_NE(first->defaultsFile(), second->defaultsFile());
  EXPECT_EQ(first->temporaryDirectory().parent_path(), root() / "tmp");
  EXPECT_TRUE(first->temporaryDirectory().filename().string().starts_with("Quorvale-smokeTest-"));
  EXPECT_EQ(first->defaultsFile(),
            first->temporaryDirectory() / "com.dervanth.quorvale.test-preferences.json");
  // The mask leaves the permission bits, which must be 0700: everything for the owner, nothing for
  // group or others.
  EXPECT_EQ(fs::status(first->temporaryDirectory()).permissions() & fs::perms::all,
            fs::perms::owner_all);
  first->cleanUp();
  EXPECT_FALSE(fs::exists(first->temporaryDirectory()));
  EXPECT_TRUE(fs::exists(second->temporaryDirectory()));
  second->cleanUp();
}

TEST_F(TestEnvironmentTest, ARunStopsWhenItCannotMakeItsFolder) {
  // With a plain file in place of the temporary folder, mkdir fails with something other than
  // EEXIST, so make() gives up on the first try.
  put(root() / "not a folder", "x");
  EnvironmentOverride tmp("TMPDIR", (root() / "not a folder").c_str());
  auto environment = TestEnvironment::make(TestEnvironment::Mode::smokeTest);
  ASSERT_FALSE(environment.has_value());
  EXPECT_NE(environment.error().find("Couldn't make the run folder"), std::string::npos);
}

TEST_F(TestEnvironmentTest, ANamedPreferencesFileCountsOnlyWhenAbsoluteAndOutsideTheUsersOwn) {
  struct Case {
    std::string value;
    bool shared;
  };
  const Case cases[] = {
      {"relative.json", false},
      {(root() / "config" / "Quorvale" / "suite.json").string(), false},
      {(root() / "kept" / "suite.json").string(), true},
  };
  for (const auto& c : cases) {
    EnvironmentOverride named("QUORVALE_TEST_DEFAULTS", c.value.c_str());
    auto environment = make();
    EXPECT_EQ(environment->sharesDefaults(), c.shared) << c.value;
    EXPECT_EQ(environment->defaultsFile() == fs::path(c.value), c.shared) << c.value;
    put(environment->defaultsFile(), R"({"snapping": false})");
    environment->cleanUp();
    // A refused value leaves no file at either path, since the preferences went to the run folder
    // and that is gone. The accepted file outlives the clean-up.
    EXPECT_EQ(fs::exists(c.value) || fs::exists(environment->defaultsFile()), c.shared) << c.value;
  }
}

TEST_F(TestEnvironmentTest, CleanUpPutsBackTheUsersStateAndRemovesWhatTheRunMade) {
  const fs::path preferences = root() / "config" / "Quorvale" / "preferences.json";
  // The spacing could be lost if the file were parsed and written again; a byte-for-byte restore
  // keeps it.
  const std::string before = "{\n  \"snapping\" : false\n}\n";
  put(preferences, before);
  // Makes the data folder one that existed before, so it isn't removed whole and the new files in
  // it are judged one by one.
  put(root() / "data" / "Quorvale" / "Autosave" / "old.quorvale", "{}");
  auto environment = make();

  // What the run does.
  put(preferences, R"({"snapping": true})");
  put(root() / "config" / "Quorvale" / "bookmark-key", "k");  // inside a folder that was there
  put(root() / "cache" / "Quorvale" / "thumbs" / "1.png", "x");
  const fs::path autosaves = root() / "data" / "Quorvale" / "Autosave";
  for (const char* name : {"NEW.quorvale", "NEW.json", "NEW.lock", "notes.txt"})
    put(autosaves / name, "{}");
  put(root() / "data" / "Quorvale" / "recent-projects.json", "[]");

  const auto removed = environment->cleanUp();
  // Watched places come first, in their own order, then the autosave copy. The restored
  // preferences and the copy's sidecar and lock aren't listed.
  const std::vector<std::string> expected{
      (root() / "data" / "Quorvale" / "recent-projects.json").string(),
      (root() / "cache" / "Quorvale").string(), (autosaves / "NEW.quorvale").string()};
  EXPECT_EQ(removed, expected);
  EXPECT_EQ(*readWholeFile(preferences), before);
  EXPECT_TRUE(fs::exists(autosaves / "old.quorvale"));
  EXPECT_TRUE(fs::exists(autosaves / "notes.txt"));
  EXPECT_FALSE(fs::exists(autosaves / "NEW.json") || fs::exists(autosaves / "NEW.lock"));
  EXPECT_TRUE(fs::exists(root() / "config" / "Quorvale" / "bookmark-key"));  // was there before
  EXPECT_TRUE(environment->leftoverPaths().empty());
  EXPECT_FALSE(fs::exists(environment->temporaryDirectory()));
}

TEST_F(TestEnvironmentTest, APreferencesFileTheRunMadeIsRemovedAndLeftoversAreReported) {
  auto environment = make();
  const fs::path preferences = root() / "config" / "Quorvale" / "preferences.json";
  put(preferences, "{}");
  // Writing the file also created its folder, so both are reported, in the order of the watched
  // list.
  EXPECT_EQ(
      environment->leftoverPaths(),
      (std::vector<std::string>{preferences.string(), (root() / "config" / "Quorvale").string()}));
  environment->cleanUp();
  EXPECT_FALSE(fs::exists(preferences));
  EXPECT_TRUE(environment->leftoverPaths().empty());
}

TEST_F(TestEnvironmentTest, TheSelfCheckHidesItsWindowsAndTheSnapshotModeDoesNot) {
  auto smoke = make(TestEnvironment::Mode::smokeTest);
  auto snapshots = make(TestEnvironment::Mode::snapshots);
  // Without a parent both widgets are windows, so the opacity applies to them.
  QWidget hidden, shown;
  smoke->prepareWindow(hidden);
  snapshots->prepareWindow(shown);
  EXPECT_EQ(hidden.windowOpacity(), 0);
  EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
  EXPECT_EQ(shown.windowOpacity(), 1);
  EXPECT_FALSE(shown.windowFlags().testFlag(Qt::WindowTransparentForInput));
  smoke->cleanUp();
  snapshots->cleanUp();
}

}  // namespace test_environment_test
}  // namespace quorvale::app
