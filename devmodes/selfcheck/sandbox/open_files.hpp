#pragma once

// The process's open-file limit and its open descriptors, for the reopen phase's proof that
// loose photos are read one at a time and closed again.

#include <cstdint>
#include <filesystem>

#include "core/platform/files/simulated_sandbox.hpp"

namespace quorvale::devmodes::sandbox {

// The open files a sandboxed process of the design may hold at once.
inline constexpr std::int64_t sandboxOpenFileLimit = 2079;

// Sets the soft limit on open descriptors to `wanted`, or to the hard limit when that is
// lower; returns the soft limit in force afterwards.
std::int64_t limitOpenFiles(std::int64_t wanted);

// The check's sentence, with the limit in force: "…at once (2,079)".
std::string openFileCheck(std::int64_t limit);

// Whether one of this process's descriptors refers to the file (compared by canonical path).
bool holdsDescriptorOn(const std::filesystem::path& file);

// The file is closed again after its read: the sandbox no longer lets the process read it,
// no access to it is still started and no descriptor points at it.
bool isClosedAgain(const SimulatedSandbox& sandbox, const std::filesystem::path& file);

}  // namespace quorvale::devmodes::sandbox
