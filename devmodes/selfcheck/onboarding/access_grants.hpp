#pragma once

// How a project records the file grants of what it imports: a grant for a folder, one per
// loose file, every photo covered, the import and its grants one undo step, a second import
// of the folder changing nothing, the saved project keeping only the grants still needed and
// the grants coming back unchanged through the project file.

#include <string>
#include <vector>

#include "core/model/access_grant.hpp"
#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// "added 7; grants [\"folder Granted Folder\", \"file Sunrise 001.jpg\"]".
std::string grantSummaryText(std::int64_t added, const std::vector<AccessGrant>& grants);
// The same path, folder flag and bookmark bytes, in the same order.
bool sameGrants(const std::vector<AccessGrant>& a, const std::vector<AccessGrant>& b);

// The stage "Access grants", on a workspace of its own outside any window. Ends with an
// error when its pictures can't be written, an import runs out of time, or the saved project
// can't be made, encoded or decoded.
StageTask checkAccessGrants(RunState& run);

}  // namespace quorvale::devmodes
