#pragma once

// Keeps a developer-mode run (the self-check, the snapshot mode) away from the user's own
// state and makes it leave nothing behind: a private run folder and preferences file, the
// places the run could write in the application's name recorded at the start, and a clean-up
// at the end that removes what the run created and reports what is still left.

#include <QWidget>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::app {

class TestEnvironment {
 public:
  enum class Mode { snapshots, smokeTest };

  static constexpr std::string_view identifier = "com.dervanth.quorvale";

  // Sets the run up. Fails, with a sentence saying why, only when no run folder can be made.
  static std::expected<std::unique_ptr<TestEnvironment>, std::string> make(Mode mode);

  // The installed environment, none in an ordinary run.
  static TestEnvironment* current();
  static void install(std::unique_ptr<TestEnvironment> environment);

  Mode mode() const { return mode_; }
  // The run's preferences file; the shared preferences are made over it.
  const std::filesystem::path& defaultsFile() const { return defaultsFile_; }
  bool sharesDefaults() const { return sharesDefaults_; }
  const std::filesystem::path& temporaryDirectory() const { return temporaryDirectory_; }
  const std::vector<std::filesystem::path>& watchedPaths() const { return watchedPaths_; }

  // Document windows and sheets: in the self-check invisible and click-through, in the
  // snapshot mode left as they are.
  void prepareWindow(QWidget& window) const;

  // Undoes the run's traces; the paths removed, in the order removed. Runs once, last.
  std::vector<std::string> cleanUp();
  // The watched places that exist now and did not at the start, in order.
  std::vector<std::string> leftoverPaths() const;

 private:
  TestEnvironment() = default;

  Mode mode_ = Mode::smokeTest;
  std::filesystem::path defaultsFile_;
  bool sharesDefaults_ = false;
  std::filesystem::path temporaryDirectory_;
  std::filesystem::path standardPreferences_;
  std::optional<std::string> standardPreferencesBefore_;
  std::vector<std::filesystem::path> watchedPaths_;
  std::set<std::string> preexistingPaths_;
  std::filesystem::path autosaveDirectory_;
  std::set<std::string> autosavesBefore_;
};

std::string_view rawValue(TestEnvironment::Mode mode);

}  // namespace quorvale::app
