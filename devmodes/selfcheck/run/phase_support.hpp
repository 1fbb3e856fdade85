#pragma once

// The small steps every phase of the main run repeats: settling, pausing, reading the clip
// order and the undo stack, and noticing that the window went away.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devmodes/selfcheck/harness/project_queries.hpp"
#include "devmodes/selfcheck/run/run_state.hpp"

namespace quorvale::devmodes {

// The error that ends the run when its window or workspace went away, none while both live.
std::optional<selfcheck::RunError> lost(const RunState& run);

// The run's workspace and window; a stray error (ending the run) when they went away, which
// every phase tests after each wait anyway.
app::Workspace& workspaceOf(const RunState& run);
QWidget& windowOf(const RunState& run);

// A pause that the run's end or the window's loss turns into an error.
selfcheck::Task<std::expected<void, selfcheck::RunError>> pause(RunState& run,
                                                                selfcheck::Milliseconds duration);

std::vector<Uuid> clipIDs(const Project& project);
std::vector<std::string> clipNumbers(const RunState& run);
// The reference order's identifier at `index`, none past its end.
std::optional<Uuid> referenceID(const RunState& run, std::size_t index);
// The reference identifiers at the given positions; those past its end are left out.
std::vector<Uuid> referenceIDs(const RunState& run, std::initializer_list<std::size_t> indices);
app::IDSet idSet(const std::vector<Uuid>& ids);
// The length of the clip at `index` (from 0), none past the end.
std::optional<std::int64_t> clipLengthAt(const Project& project, std::size_t index);
// Whether the clip at `index` has an outgoing transition; false past the end.
bool hasTransitionAt(const Project& project, std::size_t index);

std::string undoName(const RunState& run);
void undo(RunState& run);
void redo(RunState& run);
std::int64_t clipCount(const RunState& run);
std::int64_t assetCount(const RunState& run);

}  // namespace quorvale::devmodes
