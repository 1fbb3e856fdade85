#pragma once

// The guard of the stages that promise to undo everything they do: the project compared with
// the one the driver started from, part by part, schema version and grants left out.

#include <string>
#include <string_view>
#include <vector>

#include "core/model/project.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"

namespace quorvale::devmodes {

// The names of the parts that differ, in the order sequence, assets, clips, soundtrack,
// overlay, export; the soundtrack's carries both volumes ("soundtrack nil vs Optional(1.0)").
std::vector<std::string> projectDifferences(const Project& now, const Project& start);

// "<label> leaves the project as it found it (undo walked back exactly)", failing with
// "differs: [...]".
void checkLeavesAsFound(selfcheck::SmokeChecks& checks, std::string_view label, const Project& now,
                        const Project& start);

}  // namespace quorvale::devmodes
