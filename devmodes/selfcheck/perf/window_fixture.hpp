#pragma once

// For the tests of the measuring and text-size stages: a real document window over
// preferences in a file of the test's own, a recorder whose lines the test reads back, and a
// way to run a stage on the event loop as a run does.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPointer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes::testing {

// A recorder writing into a file; `lines` reads back what it wrote.
class RecordedChecks {
 public:
  RecordedChecks() : file_(std::tmpfile()), checks_(::fileno(file_)) {}
  ~RecordedChecks() { std::fclose(file_); }
  RecordedChecks(const RecordedChecks&) = delete;
  RecordedChecks& operator=(const RecordedChecks&) = delete;

  selfcheck::SmokeChecks& checks() { return checks_; }
  std::vector<std::string> lines() const {
    std::fflush(file_);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(::fileno(file_), buffer, sizeof buffer, at);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
  }
  // The check lines (✓ and ✗) only.
  std::vector<std::string> checkLines() const {
    std::vector<std::string> out;
    for (const std::string& line : lines())
      if (line.starts_with("\u2713 ") || line.starts_with("\u2717 ")) out.push_back(line);
    return out;
  }

 private:
  std::FILE* file_;
  selfcheck::SmokeChecks checks_;
};

// A folder of the test's own, removed afterwards.
inline std::filesystem::path testFolder(std::string_view purpose) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      fmt::format("quorvale-{}-{}-{}", purpose, ::getpid(), info ? info->name() : "none");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// One document window of 1440 × 900 shown offscreen, with the process's preferences replaced
// by ones over `preferencesFile` (in memory only when empty).
class DocumentWindow {
 public:
  explicit DocumentWindow(std::filesystem::path preferencesFile, bool onboardingDone = true) {
    selfcheck::testing::application();
    // A short write delay: a stage that reads the file after its settles finds the write there
    // even on a loaded machine.
    auto preferences = std::make_unique<app::Preferences>(std::move(preferencesFile),
                                                          std::chrono::milliseconds{10});
    if (onboardingDone) {
      preferences->setHasCompletedOnboarding(true);
      preferences->setHasSeenTour(true);
    }
    app::Preferences::replaceShared(std::move(preferences));
    window = controller.newDocument();
    window->resize(1440, 900);
    window->show();
    workspace = app::WorkspaceRegistry::shared().workspaceAs<app::Workspace>(window);
    settle(200);
  }
  ~DocumentWindow() {
    if (window) {
      window->undoStack().setClean();
      window->close();
    }
    settle(60);
    app::Preferences::replaceShared(nullptr);
  }

  template <class T>
  selfcheck::Outcome<T> run(selfcheck::Task<T> task) {
    return selfcheck::testing::runOnEventLoop(std::move(task));
  }
  void settle(int milliseconds) {
    auto pause = [](const selfcheck::Waits& on, int ms) -> selfcheck::Task<int> {
      co_await selfcheck::sleep(on, selfcheck::Milliseconds{ms});
      co_return 0;
    };
    (void)run(pause(waits, milliseconds));
  }

  QObject context;
  std::stop_source interruption;
  selfcheck::Waits waits{context, interruption.get_token()};
  app::DocumentController controller{app::RecentProjects(std::filesystem::path())};
  QPointer<app::MainWindow> window;
  app::Workspace* workspace = nullptr;  // lives as long as the window
};

}  // namespace quorvale::devmodes::testing
