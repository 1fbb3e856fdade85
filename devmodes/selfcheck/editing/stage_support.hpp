#pragma once

// The steps the editing stages repeat: noticing that the window went away, settling, waiting
// for the monitor and sampling it, reading and walking the undo stack, the guard on what a
// stage needs of the project, and the fixture photos, imports and relinks each awaited with a
// limit.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/workspace/import_summary.hpp"
#include "core/base/pixel_size.hpp"
#include "core/media/media_relinker.hpp"
#include "devmodes/selfcheck/editing/m2b_context.hpp"
#include "devmodes/selfcheck/harness/picture_sampling.hpp"

namespace quorvale::devmodes {

using Paths = std::vector<std::filesystem::path>;
using Done = std::expected<void, selfcheck::RunError>;

// How long the fallible steps may take before they end the run.
inline constexpr selfcheck::Milliseconds photoWritingLimit{60'000};
inline constexpr selfcheck::Milliseconds importLimit{60'000};
inline constexpr selfcheck::Milliseconds relinkLimit{60'000};
inline constexpr selfcheck::Milliseconds monitorLimit{10'000};

// The error that ends the run when its window, workspace or undo stack went away, or the run
// is being stopped; none while all is well.
std::optional<selfcheck::RunError> lost(const M2bContext& context);

// The workspace; only between a `lost` test and the next suspension.
app::Workspace& workspaceOf(M2bContext& context);
const Project& projectOf(const M2bContext& context);

// A settle (or a longer pause), then the `lost` test.
selfcheck::Task<Done> pause(M2bContext& context,
                            selfcheck::Milliseconds duration = selfcheck::settleTime);
// A settle, then until the playback engine has nothing in flight or pending (at most 10 s, not
// an error by itself).
selfcheck::Task<Done> waitForMonitor(M2bContext& context);
// What the monitor shows once it has settled; the empty sample when it shows nothing.
selfcheck::Task<std::expected<selfcheck::PictureSample, selfcheck::RunError>> monitorSample(
    M2bContext& context);

std::string undoName(const M2bContext& context);
// 1 while an edit transaction is open.
int groupingLevel(const M2bContext& context);
void undo(M2bContext& context, int times = 1);
void redo(M2bContext& context);

// Whether the project has the clips (and what else) a stage works on; when not, one failed
// check "<phase>: the project holds what this stage uses" with the clip count.
bool holdsWhatStageUses(M2bContext& context, std::string_view phase, bool holds);

// Labelled photos without grain at quality 0.7, "Sunrise 001.jpg" onwards, written on workers.
selfcheck::Task<std::expected<Paths, selfcheck::RunError>> writeFixturePhotos(
    M2bContext& context, std::filesystem::path folder, std::int64_t count, PixelSize size);
// `Workspace::importURLs` of one folder, until it was applied.
selfcheck::Task<std::expected<app::ImportSummary, selfcheck::RunError>> importFolder(
    M2bContext& context, std::filesystem::path folder);
selfcheck::Task<std::expected<RelinkReport, selfcheck::RunError>> relinkBySearching(
    M2bContext& context, std::filesystem::path folder);
// How many other photos were relinked beside the located one; fails when the file can't be
// read.
selfcheck::Task<std::expected<std::int64_t, selfcheck::RunError>> relinkFromLocated(
    M2bContext& context, Uuid assetID, std::filesystem::path file);

// `run folder / from` moved to `run folder / to` (its parent made first); refuses a target that
// is there already and paths that leave the run folder.
Done moveInsideRunFolder(const std::filesystem::path& runFolder, const std::filesystem::path& from,
                         const std::filesystem::path& to);

}  // namespace quorvale::devmodes
