#pragma once

#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/model/access_grant.hpp"
#include "core/model/project.hpp"

namespace quorvale {

// The rules that keep a project's grant list short and sufficient. Pure functions.
namespace AccessGrants {

// `existing` with `added` merged in, one new grant after the other: a grant already covered
// by a different folder grant of the list is dropped; otherwise a new folder grant takes the
// place of every grant it covers, and a new file grant of every grant with its path; the new
// grant goes last. Grants that stay keep their order.
std::vector<AccessGrant> merge(std::span<const AccessGrant> existing,
                               std::span<const AccessGrant> added);

// The grants worth keeping for the needed paths, in their order: file grants whose path is
// needed and folder grants that cover a needed path. Grants with equal paths all stay.
std::vector<AccessGrant> prune(std::span<const AccessGrant> grants,
                               std::span<const std::string> neededPaths);

// The paths the project reads: every asset's path in asset order, then the soundtrack's
// path when there is a soundtrack (even an empty one), then the watermark image's path when
// it is set and not empty. Repeats stay.
std::vector<std::string> neededPaths(const Project& project);

// The files read continuously, whose grants are started at registration: the soundtrack's
// path, and the watermark image's path when it is set and not empty.
std::set<std::string> openNowPaths(const Project& project);

}  // namespace AccessGrants

}  // namespace quorvale
