#pragma once

// What the phases of one self-check run share: the recorder, the waits, the application's
// document controller and test environment, and the values one phase hands on to the next.

#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/test_environment.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/uuid.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

struct RunState {
  selfcheck::SmokeChecks& checks;
  const selfcheck::Waits& waits;
  app::DocumentController& controller;
  app::TestEnvironment& environment;
  std::filesystem::path runFolder;

  // Set by the launch phase.
  QPointer<app::Workspace> workspace;
  QPointer<QWidget> window;
  QPointer<QUndoStack> undo;
  // The sample project's clips in timeline order, right after it loaded.
  std::vector<Uuid> reference;
  // The document the save phase saves, closed by the run's closing steps.
  QPointer<app::MainWindow> firstDocument;
  std::string firstDocumentType;
};

// After a phase: the run goes on, or ends early without an error (a failed precondition).
enum class Course { goOn, endRun };
using Step = std::expected<Course, selfcheck::RunError>;
using PhaseFunction = selfcheck::Task<Step> (*)(RunState&);

}  // namespace quorvale::devmodes
