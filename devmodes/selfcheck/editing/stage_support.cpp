/*
 * Gives the editing stages their common steps, most of them coroutines that wait and then report
 * whether the run can go on. Work follows two paths: file generation goes to a worker, while
 * workspace operations start through a callback whose completion resumes the coroutine, each with
 * a time limit. After a successful wait the context is tested again with lost, because the window,
 * workspace or undo stack may have gone during the suspension. Errors travel back as RunError
 * values, so a stage can pass them on with an early return.
 */
#include "devmodes/selfcheck/editing/stage_support.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/platform/system/processor_count.hpp"
#include "core/sample/sample_media_generator.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

// An interruption is tested first, so a run being stopped is reported as such even when its window
// has already gone. A workspace that still exists but is closed counts as gone too.
std::optional<RunError> lost(const M2bContext& context) {
  if (context.waits.interrupted()) return RunError::interrupted();
  if (context.workspace.isNull() || context.workspace->isClosed())
    return RunError::gone("the workspace");
  if (context.window.isNull()) return RunError::gone("the window");
  if (context.undoStack.isNull()) return RunError::gone("the undo stack");
  return std::nullopt;
}

app::Workspace& workspaceOf(M2bContext& context) {
  return *context.workspace;
}

const Project& projectOf(const M2bContext& context) {
  return context.workspace->project();
}

// The test comes after the sleep, since that is when the window can close or the run be stopped. A
// caller that gets a success may use the context until it next suspends.
Task<Done> pause(M2bContext& context, Milliseconds duration) {
  co_await sleep(context.waits, duration);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return Done();
}

Task<Done> waitForMonitor(M2bContext& context) {
  auto settling = pause(context);
  if (auto settled = co_await std::move(settling); !settled) co_return settled;
  QPointer<app::Workspace> workspace = context.workspace;
  // Captures a QPointer instead of the context, and reports an error at once when the workspace is
  // gone, so the waiting coroutine isn't left to run into its limit.
  auto start = [workspace](Completion<bool> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    live->playback().waitUntilIdle(monitorLimit, [done] { done(true); });
  };
  // The engine ends its own wait at the limit; this one only guards against it never calling.
  auto waiting = callback<bool>(context.waits, monitorLimit + Milliseconds{1000}, std::move(start));
  (void)co_await std::move(waiting);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return Done();
}

Task<std::expected<PictureSample, RunError>> monitorSample(M2bContext& context) {
  auto waiting = waitForMonitor(context);
  if (auto waited = co_await std::move(waiting); !waited) co_return std::unexpected(waited.error());
  // The workspace needs no new null test: waitForMonitor ended with one, and nothing suspends in
  // between.
  co_return sample(context.workspace->playback().displayedImage());
}

// An empty name can mean that the stack is gone or that there is nothing to undo, so a check for a
// named step fails in both cases.
std::string undoName(const M2bContext& context) {
  if (context.undoStack.isNull()) return {};
  return context.undoStack->undoText().toStdString();
}

int groupingLevel(const M2bContext& context) {
  const app::Workspace* workspace = context.workspace.data();
  if (workspace == nullptr) return 0;
  return workspace->document().transaction() ? 1 : 0;
}

// The stack is tested before each step, because an undo runs code that could take the window down.
// A count of zero or less does nothing, and QUndoStack ignores an undo when none is left.
void undo(M2bContext& context, int times) {
  for (int i = 0; i < times && !context.undoStack.isNull(); ++i) context.undoStack->undo();
}

void redo(M2bContext& context) {
  if (!context.undoStack.isNull()) context.undoStack->redo();
}

// Records a check only on failure, so a project that fits adds nothing to the results. It reads
// the project for the clip count, so the workspace must still be there; on false the caller should
// leave its stage.
bool holdsWhatStageUses(M2bContext& context, std::string_view phase, bool holds) {
  if (holds) return true;
  const auto clips = static_cast<std::int64_t>(projectOf(context).clips.size());
  context.checks.check(fmt::format("{}: the project holds what this stage uses", phase), false,
                       [clips] { return details::counted(clips, " clips"); });
  return false;
}

Task<std::expected<Paths, RunError>> writeFixturePhotos(M2bContext& context,
                                                        std::filesystem::path folder,
                                                        std::int64_t count, PixelSize size) {
  // Everything the worker needs is moved or copied in, so it never touches the context, whose Qt
  // objects belong to another thread.
  auto work = [folder = std::move(folder), count, size]() -> std::expected<Paths, RunError> {
    auto written = SampleMediaGenerator::writeImages(
        folder, count, size, /*grain=*/false, /*label=*/true, 0.7,
        SampleMediaGenerator::sampleProjectFirstDate, activeProcessorCount());
    if (!written)
      return std::unexpected(RunError::failed(SampleMediaGenerator::message(written.error())));
    return std::move(*written);
  };
  auto writing = onWorker(context.waits, photoWritingLimit, std::move(work));
  auto result = co_await std::move(writing);
  // The outer result fails when the worker run itself did, the inner one when writing the images
  // failed. Only after both is the context tested, so a writing error takes precedence over a lost
  // window.
  if (!result) co_return std::unexpected(result.error());
  if (!*result) co_return std::unexpected(result->error());
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return std::move(**result);
}

Task<std::expected<app::ImportSummary, RunError>> importFolder(M2bContext& context,
                                                               std::filesystem::path folder) {
  QPointer<app::Workspace> workspace = context.workspace;
  auto start = [workspace, folder = std::move(folder)](Completion<app::ImportSummary> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    // The summary is passed on as it is, without judging it: an import that skipped files still
    // completes here, and the calling stage decides what to expect.
    live->importURLs({folder}, std::nullopt,
                     [done](const app::ImportSummary& summary) { done(summary); });
  };
  auto importing = callback<app::ImportSummary>(context.waits, importLimit, std::move(start));
  auto summary = co_await std::move(importing);
  if (!summary) co_return summary;
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return summary;
}

Task<std::expected<RelinkReport, RunError>> relinkBySearching(M2bContext& context,
                                                              std::filesystem::path folder) {
  QPointer<app::Workspace> workspace = context.workspace;
  auto start = [workspace, folder = std::move(folder)](Completion<RelinkReport> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    // A search always completes with a report, never with an error of its own, so the stage must
    // read the report to learn what was found.
    live->relinkBySearchingFolder(folder, [done](const RelinkReport& report) { done(report); });
  };
  auto relinking = callback<RelinkReport>(context.waits, relinkLimit, std::move(start));
  auto report = co_await std::move(relinking);
  if (!report) co_return report;
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return report;
}

Task<std::expected<std::int64_t, RunError>> relinkFromLocated(M2bContext& context, Uuid assetID,
                                                              std::filesystem::path file) {
  QPointer<app::Workspace> workspace = context.workspace;
  auto start = [workspace, assetID, file = std::move(file)](Completion<std::int64_t> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    // Unlike the folder search, this can fail by itself. The metadata error is turned into a
    // RunError so that callers handle one error type; a count of 0 is still a success.
    live->relinkFromLocatedFile(
        assetID, file, [done](std::expected<std::int64_t, MetadataReader::MetadataError> located) {
          if (located) {
            done(*located);
          } else {
            done(std::unexpected(RunError::failed(located.error().message())));
          }
        });
  };
  auto relinking = callback<std::int64_t>(context.waits, relinkLimit, std::move(start));
  auto located = co_await std::move(relinking);
  if (!located) co_return located;
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return located;
}

namespace {

// Works on the text of the path after normalising it, so inner steps back are allowed when they
// cancel out: "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b" and is refused. An
// empty folder is refused as well, since joining to it would give a path relative to the current
// directory.
bool staysInside(const std::filesystem::path& folder, const std::filesystem::path& relative) {
  if (relative.is_absolute()) return false;
  for (const auto& part : relative.lexically_normal())
    if (part == "..") return false;
  return !folder.empty();
}

RunError moveError(const std::filesystem::path& from, const std::filesystem::path& to,
                   const std::error_code& error) {
  return RunError::failed(
      fmt::format("Couldn't move “{}” to “{}”: {}.", from.string(), to.string(), error.message()));
}

}  // namespace

Done moveInsideRunFolder(const std::filesystem::path& runFolder, const std::filesystem::path& from,
                         const std::filesystem::path& to) {
  // Both paths are tested before anything on disk changes, so a refusal leaves no new folder
  // behind.
  if (!staysInside(runFolder, from) || !staysInside(runFolder, to))
    return std::unexpected(
        RunError::failed(fmt::format("“{}” and “{}” must lie inside the run folder “{}”.",
                                     from.string(), to.string(), runFolder.string())));
  const std::filesystem::path source = runFolder / from;
  const std::filesystem::path target = runFolder / to;
  std::error_code error;
  // A parent that exists already is no error. One created here stays even when the move below
  // fails.
  std::filesystem::create_directories(target.parent_path(), error);
  if (error)
    return std::unexpected(RunError::failed(
        fmt::format("Couldn't create “{}”: {}.", target.parent_path().string(), error.message())));
  // A rename onto an empty folder would replace it without a word.
  if (std::filesystem::exists(std::filesystem::symlink_status(target, error)))
    return std::unexpected(moveError(source, target, std::make_error_code(std::errc::file_exists)));
  // Reached only when no entry was found at the target; the test above doesn't follow links, so a
  // dangling link counts as an entry. The rename clears the error on success, so nothing left from
  // that test is mistaken for a failure.
  std::filesystem::rename(source, target, error);
  if (error) return std::unexpected(moveError(source, target, error));
  return {};
}

}  // namespace quorvale::devmodes
