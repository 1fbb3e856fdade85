#pragma once

#include <cstdint>
#include <optional>

namespace quorvale {

// The memory this process may still take before the system or a limit refuses it: the least
// of what the system has available (free memory and the caches it can drop), what the
// process's address-space limit leaves beside what it has mapped, and what the limit of its
// control group leaves. None when none of them can be read.
std::optional<std::int64_t> availableMemoryBytes();

// The address space this process has mapped, which its address-space limit counts; none when
// it can't be read.
std::optional<std::int64_t> mappedAddressSpaceBytes();

}  // namespace quorvale
