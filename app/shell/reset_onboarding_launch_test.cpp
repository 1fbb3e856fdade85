// "--reset-onboarding" as a whole process: the user's preferences file loses the onboarding
// state and keeps everything else, and the application then starts as usual.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <thread>

namespace quorvale::app {
namespace reset_onboarding_launch_test {

namespace fs = std::filesystem;

// jq runs as a separate program, and -c keeps its answer on one line so that it compares as a
// plain string. If it can't start or takes over five seconds, the text returned matches no
// expectation, so the polling below simply tries again.
QString jq(const fs::path& file, const QString& filter) {
  QProcess process;
  process.start(QStringLiteral("jq"),
                {QStringLiteral("-c"), filter, QString::fromStdString(file.string())});
  if (!process.waitForFinished(5000)) return QStringLiteral("(jq did not finish)");
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(ResetOnboardingLaunch, ClearsTheOnboardingKeysOnlyAndStarts) {
  QTemporaryDir folder;
  const fs::path root = folder.path().toStdString();
  for (const char* sub : {"config/Quorvale", "data", "cache", "tmp", "runtime"})
    fs::create_directories(root / sub);
  // XDG_RUNTIME_DIR is meant to be accessible to its owner alone, which is what owner_all (0700)
  // sets.
  fs::permissions(root / "runtime", fs::perms::owner_all);
  const fs::path preferences = root / "config" / "Quorvale" / "preferences.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // well before the process starts.
  std::ofstream(preferences) << R"({"onboarding.completed": true, "onboarding.tourSeen": true,)"
                                R"( "onboarding.newProjectSetup": {"template": "travel"},)"
                                R"( "appearance.textSize": "large", "pane.binWidth": 333})";

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Each of these points into the temporary folder, which keeps the run away from the real user's
  // preferences, data and cache.
  for (const auto& [name, sub] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                  {"XDG_DATA_HOME", "data"},
                                  {"XDG_CACHE_HOME", "cache"},
                                  {"XDG_RUNTIME_DIR", "runtime"},
                                  {"TMPDIR", "tmp"}})
    environment.insert(name, QString::fromStdString((root / sub).string()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // The child starts from a copy of the test's own environment, so a value set there would
  // otherwise be passed on.
  environment.remove("QUORVALE_TEST_DEFAULTS");
  QProcess run;
  run.setProcessEnvironment(environment);
  run.start(QStringLiteral(QUORVALE_EXECUTABLE), {QStringLiteral("--reset-onboarding")});
  ASSERT_TRUE(run.waitForStarted(10'000));

  // The first two keys must still exist and read false, as a missing one would print null; the
  // third must be gone. The seeded file gives [true,true,true].
  const QString onboarding = QStringLiteral(
      "[.\"onboarding.completed\", .\"onboarding.tourSeen\", has(\"onboarding.newProjectSetup\")]");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The loop ends on the expected answer, after twenty seconds, or as soon as the process exits,
  // so an early exit fails quickly.
  while (jq(preferences, onboarding) != QStringLiteral("[false,false,false]") &&
         std::chrono::steady_clock::now() < limit && run.state() == QProcess::Running)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Still running: the reset is no mode of its own, the application went on to start.
  EXPECT_EQ(run.state(), QProcess::Running);
  run.kill();
  run.waitForFinished(10'000);

  EXPECT_EQ(jq(preferences, onboarding), QStringLiteral("[false,false,false]"));
  // Compared only once the process has ended, so nothing it wrote while starting can slip past.
  EXPECT_EQ(jq(preferences, QStringLiteral("[.\"appearance.textSize\", .\"pane.binWidth\"]")),
            QStringLiteral("[\"large\",333]"));
}

}  // namespace reset_onboarding_launch_test
}  // namespace quorvale::app
