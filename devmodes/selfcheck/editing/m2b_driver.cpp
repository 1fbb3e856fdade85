/*
 * Runs the table of stages against one window, from the folder guard to the final Restore. runM2b
 * builds one context that the stages share, then for each stage runs it, compares the project with
 * the starting copy if the stage has a label, tests the limit and runs the follow-up. A failing
 * stage or a window that went away returns at once, past the Restore.
 */
#include "devmodes/selfcheck/editing/m2b_driver.hpp"

#include <fmt/format.h>

#include <array>

#include "app/settings/test_environment.hpp"
#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/leave_as_found.hpp"
#include "devmodes/selfcheck/editing/stage_limit.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/exporting/export_stages.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Position sets the running order, while the number is only compared with the limit, so the
// numbers have to rise down the table.
constexpr std::array stages{
    M2bStage{1, "the tab checks", checkInspectorTabs, nullptr},
    M2bStage{2, "the clip edits", checkClipEdits, checkTypedFields},
    M2bStage{3, "the multi-selection checks", checkMultiSelection, nullptr},
    M2bStage{4, "the sequence checks", checkSequenceSettings, nullptr},
    M2bStage{5, "the audio checks", checkAudio, nullptr},
    M2bStage{6, {}, checkOverlays, nullptr},
    M2bStage{7, {}, checkMatchBanner, nullptr},
    M2bStage{8, {}, checkRelink, nullptr},
    M2bStage{9, {}, runExportStage, nullptr},
    M2bStage{10, {}, runMenusStage, nullptr},
};

// Brings two spellings of one folder to the same form. Links are resolved where possible, and on
// an error the path is used as given. “/tmp/run/” has no file name after its last separator, so
// its parent path “/tmp/run” is returned.
std::filesystem::path comparable(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
  if (error) resolved = folder;
  resolved = resolved.lexically_normal();
  if (!resolved.has_filename()) resolved = resolved.parent_path();
  return resolved;
}

// The stages make their fixtures only in the run folder of an installed test environment.
std::expected<void, RunError> acceptsRunFolder(const std::filesystem::path& runFolder) {
  const app::TestEnvironment* environment = app::TestEnvironment::current();
  if (environment == nullptr)
    return std::unexpected(RunError::failed("the editing stages need a test environment"));
  if (runFolder.empty() || comparable(runFolder) != comparable(environment->temporaryDirectory()))
    return std::unexpected(RunError::failed(
        fmt::format("“{}” is not the test environment's run folder “{}”", runFolder.string(),
                    environment->temporaryDirectory().string())));
  return {};
}

}  // namespace

std::span<const M2bStage> m2bStages() {
  return stages;
}

Task<std::expected<void, RunError>> runM2b(SmokeChecks& checks, QPointer<app::Workspace> workspace,
                                           QPointer<QWidget> window, QPointer<QUndoStack> undoStack,
                                           std::filesystem::path runFolder, const Waits& waits) {
  if (auto accepted = acceptsRunFolder(runFolder); !accepted) co_return accepted;
  // The context lives in this coroutine's frame, so the references the stages hold stay valid
  // across their waits. The start project and the limit are placeholders until they are filled in
  // below.
  M2bContext context{checks, waits, workspace, window, undoStack, std::move(runFolder), {}, 0};
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  // The copy is taken before the first wait, so a change made while the window settles would count
  // as a difference.
  context.startProject = projectOf(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  context.stageLimit = stageLimitFromEnvironment();

  for (const M2bStage& stage : stages) {
    if (stage.run == nullptr) continue;
    auto running = stage.run(context);
    if (auto ran = co_await std::move(running); !ran) co_return ran;
    // The comparison below reads the project through the context, so a lost window has to end the
    // run first.
    if (auto gone = lost(context)) co_return std::unexpected(*gone);
    if (!stage.leaveAsFoundLabel.empty())
      checkLeavesAsFound(checks, stage.leaveAsFoundLabel, projectOf(context), context.startProject);
    // With limit 2 the run stops here after stage 2, before its typed fields; with limit 3 they
    // run and stage 3 follows.
    if (context.stageLimit <= stage.number) break;
    if (stage.goingOn != nullptr) {
      auto goingOn = stage.goingOn(context);
      if (auto ran = co_await std::move(goingOn); !ran) co_return ran;
      if (auto gone = lost(context)) co_return std::unexpected(*gone);
    }
  }
  // Reached both from the limit and after the last stage.
  workspaceOf(context).replaceProject(context.startProject, QStringLiteral("Restore"));
  auto settling = pause(context);
  co_return co_await std::move(settling);
}

}  // namespace quorvale::devmodes
