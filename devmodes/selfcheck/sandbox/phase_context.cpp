/*
 * Turns the workspace's callback-style work into coroutines that end with a value or with a
 * readable error. Each await wraps the workspace call in a start function and hands it to
 * `selfcheck::callback` with the matching limit from the context. A wait that ends early goes
 * through `stepError` with that same limit, so the text names the time that really applied. The
 * workspace is captured by reference and has to outlive the wait.
 */
#include "devmodes/selfcheck/sandbox/phase_context.hpp"

#include <fmt/format.h>

namespace quorvale::devmodes::sandbox {

using selfcheck::Completion;
using selfcheck::RunError;

std::string stepError(std::string_view step, const RunError& error,
                      std::chrono::milliseconds limit) {
  if (error.kind == RunError::Kind::timedOut) {
    // Counting in `double` keeps fractions: 1500 ms gives 1.5, where whole seconds would cut it to
    // 1, and 300000 ms still prints as "300".
    const auto seconds = std::chrono::duration<double>(limit).count();
    return fmt::format("{} didn't finish within {} s", step, seconds);
  }
  return fmt::format("{}: {}", step, error.message);
}

selfcheck::Task<std::expected<app::ImportSummary, std::string>> importAndWait(
    const PhaseContext& context, app::Workspace& workspace,
    std::vector<std::filesystem::path> urls) {
  // Mutable because the call moves the paths out of the closure, so this start function is good
  // for one call.
  auto start = [&workspace, urls = std::move(urls)](Completion<app::ImportSummary> done) mutable {
    workspace.importURLs(std::move(urls), std::nullopt,
                         [done](const app::ImportSummary& summary) { done(summary); });
  };
  auto summary = co_await selfcheck::callback<app::ImportSummary>(
      context.waits, context.limits.imports, std::move(start));
  if (!summary)
    co_return std::unexpected(stepError("the import", summary.error(), context.limits.imports));
  co_return *summary;
}

selfcheck::Task<std::expected<void, std::string>> loadSoundtrackAndWait(
    const PhaseContext& context, app::Workspace& workspace, std::filesystem::path file) {
  auto start = [&workspace, file = std::move(file)](Completion<bool> done) {
    // The callback carries no outcome: `true` says that the load has ended, not that it succeeded.
    workspace.loadSoundtrack(file, [done] { done(true); });
  };
  auto loaded = co_await selfcheck::callback<bool>(context.waits, context.limits.soundtrack,
                                                   std::move(start));
  if (!loaded)
    co_return std::unexpected(
        stepError("loading the soundtrack", loaded.error(), context.limits.soundtrack));
  co_return std::expected<void, std::string>();
}

selfcheck::Task<std::expected<void, std::string>> waveformAndWait(const PhaseContext& context,
                                                                  app::Workspace& workspace) {
  auto start = [&workspace](Completion<bool> done) {
    workspace.waitForWaveform([done] { done(true); });
  };
  auto loaded =
      co_await selfcheck::callback<bool>(context.waits, context.limits.waveforms, std::move(start));
  if (!loaded)
    co_return std::unexpected(stepError("the waveform", loaded.error(), context.limits.waveforms));
  co_return std::expected<void, std::string>();
}

}  // namespace quorvale::devmodes::sandbox
