#pragma once

// The pictures, files and imports the main run makes for itself, each awaited with a limit.

#include <filesystem>
#include <string>
#include <vector>

#include "app/workspace/import_summary.hpp"
#include "core/base/pixel_size.hpp"
#include "devmodes/selfcheck/run/run_state.hpp"

namespace quorvale::devmodes {

using Paths = std::vector<std::filesystem::path>;

// The capture date of the first generated picture: 21 June 2026, 05:00:00 UTC.
inline constexpr double fixtureDateSeconds = 1'782'018'000;

// Labelled pictures without grain, "Sunrise 001.jpg" onwards, written on a worker; their files
// in number order.
selfcheck::Task<std::expected<Paths, selfcheck::RunError>> writePictures(
    RunState& run, std::filesystem::path folder, std::int64_t count, PixelSize size, double quality,
    selfcheck::Milliseconds limit);

selfcheck::Task<std::expected<Paths, selfcheck::RunError>> writePictures(
    const selfcheck::Waits& waits, std::filesystem::path folder, std::int64_t count, PixelSize size,
    double quality, selfcheck::Milliseconds limit);

// `Workspace::importURLs`, awaited up to `limit`.
selfcheck::Task<std::expected<app::ImportSummary, selfcheck::RunError>> importFiles(
    RunState& run, Paths files, std::optional<std::int64_t> slot, selfcheck::Milliseconds limit);
selfcheck::Task<std::expected<app::ImportSummary, selfcheck::RunError>> importFiles(
    const selfcheck::Waits& waits, QPointer<app::Workspace> workspace, Paths files,
    std::optional<std::int64_t> slot, selfcheck::Milliseconds limit);

// "ImportSummary(added: 48, addedToTimeline: 48, duplicates: 0, unsupported: 1, failed: 0)".
std::string describe(const app::ImportSummary& summary);

}  // namespace quorvale::devmodes
