// The self-check launch as a whole process: with the user's folders and the temporary folder
// in a test folder, a run leaves nothing behind and the user's preferences byte for byte.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <fstream>

#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {
namespace smoke_test_launch_test {

namespace fs = std::filesystem;

std::vector<std::string> everythingUnder(const fs::path& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.push_back(fs::relative(entry.path(), folder).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Standard error without the offscreen platform's note that it can't pass size hints on,
// which it writes for every window it shows.
std::string withoutOffscreenNotes(const std::string& text) {
  const std::string note = "This plugin does not support propagateSizeHints()\n";
  std::string rest = text;
  for (auto at = rest.find(note); at != std::string::npos; at = rest.find(note))
    rest.erase(at, note.size());
  return rest;
}

TEST(SmokeTestLaunch, ARunLeavesTheUsersFoldersAsTheyWere) {
  struct Case {
    const char* name;
    std::optional<std::string> preferences;  // none: the user has no preferences file
  };
  const Case cases[] = {
      {"no preferences", std::nullopt},
      {"own preferences",
       R"({"appearance.textSize": "large", "someone.elses": [1, 2], "pane.binWidth": 333})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    for (const char* sub : {"config", "data", "cache", "tmp", "runtime"})
      fs::create_directories(root / sub);
    fs::permissions(root / "runtime", fs::perms::owner_all);
    const fs::path preferences = root / "config" / "Quorvale" / "preferences.json";
    if (c.preferences) {
      fs::create_directories(preferences.parent_path());
      std::ofstream(preferences, std::ios::binary) << *c.preferences;
    }
    const auto before = everythingUnder(root);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((root / "cache").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "runtime").string()));
    environment.insert("TMPDIR", QString::fromStdString((root / "tmp").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("QUORVALE_TEST_DEFAULTS");
    // The second-launch path: the launch checks and the run's whole end, in a second.
    environment.insert("QUORVALE_SMOKE_RELAUNCH", "");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(QUORVALE_EXECUTABLE), {QStringLiteral("--smoke-test")});
    ASSERT_TRUE(run.waitForFinished(30'000));

    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    // Whether the system knows the project type decides one check; the status follows the
    // summary either way.
    const std::string output = run.readAllStandardOutput().toStdString();
    EXPECT_TRUE(output.starts_with("\n== Launch\n")) << output;
    const bool passed =
        output.ends_with(" checks passed, 0 failed\n") && output.contains("\nPASS: ");
    EXPECT_TRUE(passed || output.contains("\nFAIL: ")) << output;
    EXPECT_EQ(run.exitCode(), passed ? 0 : 1) << output;
    EXPECT_EQ(withoutOffscreenNotes(run.readAllStandardError().toStdString()), "");
    EXPECT_EQ(everythingUnder(root), before);
    if (c.preferences) {
      EXPECT_EQ(readWholeFile(preferences).value_or(""), *c.preferences);
    }
  }
}

}  // namespace smoke_test_launch_test
}  // namespace quorvale::app
