#pragma once

// What the editing, export and menu stages share for one call of their driver: the run's
// recorder and waits, the window under test with its workspace and undo stack, the run folder
// the stages make their fixtures in, and the project the driver started from.

#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <filesystem>

#include "app/workspace/workspace.hpp"
#include "core/model/project.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

struct M2bContext {
  selfcheck::SmokeChecks& checks;
  const selfcheck::Waits& waits;
  QPointer<app::Workspace> workspace;
  QPointer<QWidget> window;  // the workspace's document window
  QPointer<QUndoStack> undoStack;
  std::filesystem::path runFolder;
  Project startProject;  // copied when the driver starts
  std::int64_t stageLimit = 99;
};

// A stage ends normally or with the error that ends the whole driver.
using StageResult = std::expected<void, selfcheck::RunError>;
using StageTask = selfcheck::Task<StageResult>;

}  // namespace quorvale::devmodes
