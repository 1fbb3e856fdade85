#pragma once

// What every sandbox check phase works with: where its waits resume, what was handed over at
// launch, how long it waits for each kind of work, and the awaits of the workspace's and the
// exporters' work with those limits.

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/workspace/import_summary.hpp"
#include "app/workspace/workspace.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes::sandbox {

struct PhaseLimits {
  std::chrono::milliseconds imports{std::chrono::seconds(300)};
  std::chrono::milliseconds exports{std::chrono::seconds(300)};
  std::chrono::milliseconds soundtrack{std::chrono::seconds(60)};
  std::chrono::milliseconds waveforms{std::chrono::seconds(60)};
};

struct PhaseContext {
  const selfcheck::Waits& waits;
  std::vector<std::filesystem::path> handedOver;  // absolute, in hand-over order
  PhaseLimits limits;
};

// The error of a step whose wait ended early: "the import didn't finish within 300 s".
std::string stepError(std::string_view step, const selfcheck::RunError& error,
                      std::chrono::milliseconds limit);

// `Workspace::importURLs` without a slot, waited for up to the import limit.
selfcheck::Task<std::expected<app::ImportSummary, std::string>> importAndWait(
    const PhaseContext& context, app::Workspace& workspace,
    std::vector<std::filesystem::path> urls);

// `loadSoundtrack`, waited for up to the soundtrack limit (a failure shows in the project).
selfcheck::Task<std::expected<void, std::string>> loadSoundtrackAndWait(const PhaseContext& context,
                                                                        app::Workspace& workspace,
                                                                        std::filesystem::path file);

// The end of the workspace's waveform load in flight, waited for up to the waveform limit.
selfcheck::Task<std::expected<void, std::string>> waveformAndWait(const PhaseContext& context,
                                                                  app::Workspace& workspace);

}  // namespace quorvale::devmodes::sandbox
