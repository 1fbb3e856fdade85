#pragma once

// What the main run hands the editing and export stages, built for a test of its own: an
// installed test environment with its preferences, a real document window of 1440 × 900 on
// the offscreen display, and in it the sample project (48 clips of 3 frames at 24 fps) with the
// test tone as its soundtrack. One at a time per process: it owns the process's test
// environment and shared preferences while it lives.

#include <QPointer>
#include <QUndoStack>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/workspace.hpp"
#include "core/model/project.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

class StageFixture {
 public:
  // The environment, the preferences and the window; fails when no run folder can be made.
  static std::expected<std::unique_ptr<StageFixture>, std::string> make();
  // Closes the window without a question, then cleans the environment up and uninstalls it.
  ~StageFixture();
  StageFixture(const StageFixture&) = delete;
  StageFixture& operator=(const StageFixture&) = delete;

  // The sample project in the window (as one undo step), then the tone as its soundtrack, each
  // awaited with a limit. `change` may alter the project before it goes in; a test of a
  // project without a soundtrack leaves the tone out.
  selfcheck::Task<std::expected<void, selfcheck::RunError>> loadSampleProject(
      const selfcheck::Waits& waits, std::function<void(Project&)> change = {},
      bool withTone = true);

  QPointer<app::MainWindow> window() const { return window_; }
  QPointer<app::Workspace> workspace() const { return workspace_; }
  QPointer<QUndoStack> undoStack() const;
  const std::filesystem::path& runFolder() const { return runFolder_; }

 private:
  StageFixture() = default;

  std::filesystem::path runFolder_;
  std::unique_ptr<app::DocumentController> controller_;
  QPointer<app::MainWindow> window_;
  QPointer<app::Workspace> workspace_;
  bool quitOnLastWindowClosed_ = true;
};

}  // namespace quorvale::devmodes
