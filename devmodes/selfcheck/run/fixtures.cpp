/*
 * Makes pictures and runs imports for the check stages, as coroutines that wait no longer than a
 * given limit. Both jobs come in two forms: the one that takes the run state passes its parts on
 * to the one that takes the waits, so stages without a run state use the same code. Pictures are
 * written on a worker, while an import is started on the workspace and ends when its summary
 * callback arrives. Failures come back as a RunError in the result.
 */
#include "devmodes/selfcheck/run/fixtures.hpp"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>

#include "core/platform/system/processor_count.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::devmodes {

using selfcheck::RunError;

selfcheck::Task<std::expected<Paths, RunError>> writePictures(RunState& run,
                                                              std::filesystem::path folder,
                                                              std::int64_t count, PixelSize size,
                                                              double quality,
                                                              selfcheck::Milliseconds limit) {
  auto writing = writePictures(run.waits, std::move(folder), count, size, quality, limit);
  co_return co_await std::move(writing);
}

selfcheck::Task<std::expected<Paths, RunError>> writePictures(const selfcheck::Waits& waits,
                                                              std::filesystem::path folder,
                                                              std::int64_t count, PixelSize size,
                                                              double quality,
                                                              selfcheck::Milliseconds limit) {
  // The job owns its folder and copies of the other values, so it needs nothing from the
  // coroutine's frame while it runs on the worker.
  auto work = [folder = std::move(folder), count, size,
               quality]() -> std::expected<Paths, RunError> {
    auto written = SampleMediaGenerator::writeImages(
        folder, count, size, /*grain=*/false, /*label=*/true, quality,
        Date::fromUnixSeconds(fixtureDateSeconds), activeProcessorCount());
    // The generator's own error becomes a RunError here, so callers deal with one kind of error.
    if (!written)
      return std::unexpected(RunError::failed(SampleMediaGenerator::message(written.error())));
    return std::move(*written);
  };
  auto writing = selfcheck::onWorker(waits, limit, std::move(work));
  auto result = co_await std::move(writing);
  if (!result) co_return std::unexpected(result.error());
  co_return std::move(*result);
}

selfcheck::Task<std::expected<app::ImportSummary, RunError>> importFiles(
    RunState& run, Paths files, std::optional<std::int64_t> slot, selfcheck::Milliseconds limit) {
  auto importing = importFiles(run.waits, run.workspace, std::move(files), slot, limit);
  co_return co_await std::move(importing);
}

selfcheck::Task<std::expected<app::ImportSummary, RunError>> importFiles(
    const selfcheck::Waits& waits, QPointer<app::Workspace> workspace, Paths files,
    std::optional<std::int64_t> slot, selfcheck::Milliseconds limit) {
  // The workspace is held as a QPointer, because it may be destroyed before this function is
  // called.
  auto start = [workspace, files = std::move(files),
                slot](selfcheck::Completion<app::ImportSummary> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      // Completing with an error ends the wait at once instead of letting it run to its limit.
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    live->importURLs(files, slot, [done](const app::ImportSummary& summary) { done(summary); });
  };
  auto importing = selfcheck::callback<app::ImportSummary>(waits, limit, std::move(start));
  co_return co_await std::move(importing);
}

std::string describe(const app::ImportSummary& summary) {
  return fmt::format(
      "ImportSummary(added: {}, addedToTimeline: {}, duplicates: {}, unsupported: {}, failed: {})",
      summary.added, summary.addedToTimeline, summary.duplicates, summary.unsupported,
      summary.failed);
}

}  // namespace quorvale::devmodes
