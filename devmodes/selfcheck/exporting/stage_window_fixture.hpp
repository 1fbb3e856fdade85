/*
 * Sets up a window and its surroundings in the constructor, puts the sample project on it in
 * `load`, and takes everything down again in the destructor. A test constructs a `StageWindow`,
 * calls `load` and stops if it returns an error, then hands `context()` to a stage and reads the
 * recorded lines with `output()`. The environment variables, the test environment and the shared
 * preferences belong to the whole process, so two fixtures alive at once would change them under
 * each other.
 */
#pragma once

// For the stages' own tests: a real document window as the self-check drives it (1440 × 900,
// under a test environment with its own run folder and preferences, the user's folders moved
// aside), showing the sample project with the test tone as its soundtrack, and a recorder
// whose lines go to a file of the run folder. Header-only, included by tests alone.

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/document/recent_projects.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/test_environment.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/sample/sample_media_generator.hpp"
#include "devmodes/selfcheck/editing/m2b_context.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/shared/test_tone.hpp"

namespace quorvale::devmodes::testing {

// Sets an environment variable for the fixture's life and puts the old value back.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const std::string& value) : name_(name) {
    // Copied into a string before the change, since the pointer from `getenv` need not survive
    // `setenv`. No old value means the variable was unset, and the destructor then unsets it
    // instead of leaving it empty.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A copy would put the old value back a second time, at the end of its own life.
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
  ~EnvironmentOverride() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // The pointer as given, not a copy of the text: the name must outlive this object, as a string
  // literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// The sample photos, written once per test process and shared by its windows.
inline const std::filesystem::path& samplePhotoFolder() {
  struct Folder {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quorvale-stage-sample-" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  // Built at the first call and destroyed at normal process exit, which removes the folder; until
  // then the returned reference stays valid.
  static const Folder folder;
  return folder.path;
}

class StageWindow {
 public:
  // The overrides are built before the body runs, so what the body creates already sees the
  // configuration, data and cache folders under `home_`.
  StageWindow()
      : home_(std::filesystem::temp_directory_path() /
              ("quorvale-stage-home-" + std::to_string(::getpid()))),
        config_("XDG_CONFIG_HOME", (home_ / "config").string()),
        data_("XDG_DATA_HOME", (home_ / "data").string()),
        cache_("XDG_CACHE_HOME", (home_ / "cache").string()) {
    selfcheck::testing::application();
    // As in a self-check run: a window closing quits nothing.
    quitOnLastWindowClosed_ = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    auto environment = app::TestEnvironment::make(app::TestEnvironment::Mode::smokeTest);
    // A failure ends the construction here, with no window, workspace or recorder. `load` passes
    // the error on, and the members that dereference those pointers may be used only once it has
    // returned none.
    if (!environment) {
      error_ = environment.error();
      return;
    }
    app::TestEnvironment::install(std::move(*environment));
    runFolder_ = app::TestEnvironment::current()->temporaryDirectory();
    app::Preferences::replaceShared(
        std::make_unique<app::Preferences>(app::TestEnvironment::current()->defaultsFile()));
    // As the main run leaves it before these stages: past the welcome flow and the tour.
    app::Preferences::shared().setHasCompletedOnboarding(true);
    app::Preferences::shared().setHasSeenTour(true);
    controller_ = std::make_unique<app::DocumentController>(app::RecentProjects({}));
    window_ = controller_->newDocument();
    window_->resize(1440, 900);
    window_->show();
    workspace_ = app::WorkspaceRegistry::shared().workspaceAs<app::Workspace>(window_);
    outputFile_ = runFolder_ / "checks.txt";
    // The fixture owns this descriptor and closes it in the destructor; `output` opens the same
    // file by its path.
    fd_ = ::open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    checks_ = std::make_unique<selfcheck::SmokeChecks>(fd_);
  }
  StageWindow(const StageWindow&) = delete;
  StageWindow& operator=(const StageWindow&) = delete;
  // The order counts: the window goes before its controller, lingering export runs are waited for
  // before the folders are removed, and the preferences are replaced before the environment that
  // holds their file is cleaned up.
  ~StageWindow() {
    if (window_) {
      // Marks the changes as kept, so that closing the window asks no question.
      window_->undoStack().setClean();
      window_->close();
      delete window_.data();
    }
    app::ExportSession::waitForLingeringRuns();
    controller_.reset();
    QCoreApplication::processEvents();
    app::Preferences::replaceShared(nullptr);
    if (app::TestEnvironment* environment = app::TestEnvironment::current()) {
      environment->cleanUp();
      app::TestEnvironment::install(nullptr);
    }
    // Still -1 when the constructor stopped early or the file could not be opened.
    if (fd_ >= 0) ::close(fd_);
    std::error_code ignored;
    std::filesystem::remove_all(runFolder_, ignored);
    std::filesystem::remove_all(home_, ignored);
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
  }

  // The sample project with the tone as its soundtrack, on the window; the error otherwise.
  std::optional<std::string> load() {
    // Each step returns its own error text and ends the load, so the later steps can count on a
    // workspace, a project and a written tone.
    if (error_) return error_;
    if (!workspace_) return std::string("no workspace");
    auto sample = SampleMediaGenerator::makeSampleProject(samplePhotoFolder(), 48,
                                                          SampleMediaGenerator::defaultSize);
    if (!sample) return SampleMediaGenerator::message(sample.error());
    const auto tone = runFolder_ / "tone.caf";
    if (auto written = writeTestTone(tone, 8); !written) return written.error();
    workspace_->replaceProject(*sample, QStringLiteral("Open Sample Project"));
    auto setting = setSoundtrack(tone);
    auto set = selfcheck::testing::runOnEventLoop(std::move(setting));
    // The result has two layers: an index other than 0 is a task that ended without a value, and
    // the value at index 0 is itself an optional error text, empty on success.
    if (set.index() != 0) return std::string("setting the soundtrack threw");
    if (std::get<0>(set)) return std::get<0>(set);
    // Taken after the soundtrack is set, so a stage that restores the start project gets the tone
    // back with it.
    startProject_ = workspace_->project();
    return std::nullopt;
  }

  // Meant for use after `load`, which fills the start project passed on here; before that it is a
  // default-constructed one.
  M2bContext context(std::int64_t stageLimit = 99) {
    return M2bContext{*checks_,   waits_,        workspace_, window_.data(), &window_->undoStack(),
                      runFolder_, startProject_, stageLimit};
  }

  // Everything the recorder wrote so far.
  std::string output() const {
    std::ifstream in(outputFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  selfcheck::SmokeChecks& checks() { return *checks_; }
  app::Workspace& workspace() { return *workspace_; }
  app::MainWindow& window() { return *window_; }
  const std::filesystem::path& runFolder() const { return runFolder_; }
  const Project& startProject() const { return startProject_; }
  const selfcheck::Waits& waits() const { return waits_; }

 private:
  // Bridges the workspace's callback to a coroutine: the completion receives true or an error, and
  // the awaiting side turns that into none or the error's message.
  selfcheck::Task<std::optional<std::string>> setSoundtrack(std::filesystem::path tone) {
    QPointer<app::Workspace> workspace = workspace_;
    // Captures the workspace pointer and the path by value, so the callback does not depend on
    // this coroutine's locals.
    auto start = [workspace, tone](selfcheck::Completion<bool> done) {
      workspace->setSoundtrack(tone, [done](auto set) {
        if (set)
          done(true);
        else
          done(std::unexpected(selfcheck::RunError::failed("the soundtrack was refused")));
      });
    };
    // The limit of 30'000 ms gives the soundtrack 30 s to be accepted.
    auto waiting =
        selfcheck::callback<bool>(waits_, selfcheck::Milliseconds{30'000}, std::move(start));
    auto set = co_await std::move(waiting);
    if (!set) co_return set.error().message;
    co_return std::nullopt;
  }

  // Declared before the overrides, which are built from it. They are destroyed after the
  // destructor's body, so the folders stay redirected during the whole teardown.
  std::filesystem::path home_;
  EnvironmentOverride config_;
  EnvironmentOverride data_;
  EnvironmentOverride cache_;
  bool quitOnLastWindowClosed_ = true;
  std::optional<std::string> error_;
  std::filesystem::path runFolder_;
  std::unique_ptr<app::DocumentController> controller_;
  QPointer<app::MainWindow> window_;
  QPointer<app::Workspace> workspace_;
  std::filesystem::path outputFile_;
  int fd_ = -1;
  std::unique_ptr<selfcheck::SmokeChecks> checks_;
  // Declared, like the stop source, ahead of `waits_`, which is built from both and so is
  // destroyed before them.
  QObject waitContext_;
  std::stop_source interruption_;
  selfcheck::Waits waits_{waitContext_, interruption_.get_token()};
  Project startProject_;
};

}  // namespace quorvale::devmodes::testing
