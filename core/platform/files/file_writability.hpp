#pragma once

#include <filesystem>

namespace quorvale {

// Whether this process may change the file at `path` as its user would expect: what the
// system allows (permissions, access lists, read-only mounts), and, for the superuser, whom
// the system lets write anything, also what the file's mode says of the class the process
// falls in (owner, group or others), so that a file marked read-only reads as read-only for
// every user. A path where no file is has nothing to protect: true.
bool mayChangeFile(const std::filesystem::path& path);

}  // namespace quorvale
