#pragma once

// The driver of the editing and export stages: it takes a copy of the window's project, runs
// the stages in order up to the limit the environment sets, checks after each of the first
// five that the project is back as it found it, and puts the copy back when it stops.

#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "app/workspace/workspace.hpp"
#include "devmodes/selfcheck/editing/m2b_context.hpp"

namespace quorvale::devmodes {

struct M2bStage {
  std::int64_t number = 0;
  std::string_view leaveAsFoundLabel;       // empty: the stage makes no such promise
  StageTask (*run)(M2bContext&) = nullptr;  // none: not part of this build, skipped
  // Runs only when the run goes on to the next stage, before that stage's header.
  StageTask (*goingOn)(M2bContext&) = nullptr;
};

// The stages in the order they run.
std::span<const M2bStage> m2bStages();

// Fails only when a fallible step of a stage does (photos, folders, imports, relinks, the
// window going away), at once and without the Restore; refuses a run folder other than the
// installed test environment's before anything is written.
selfcheck::Task<std::expected<void, selfcheck::RunError>> runM2b(
    selfcheck::SmokeChecks& checks, QPointer<app::Workspace> workspace, QPointer<QWidget> window,
    QPointer<QUndoStack> undoStack, std::filesystem::path runFolder, const selfcheck::Waits& waits);

}  // namespace quorvale::devmodes
