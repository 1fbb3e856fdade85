#pragma once

// core/platform/system: processors, memory, the environment, error texts, low-priority work.
//
// How many processors the machine makes active: what work that spreads over every core sizes
// itself by.

#include <algorithm>
#include <cstdint>
#include <thread>

namespace quorvale {

// At least 1, also on a machine that does not say.
inline std::int64_t activeProcessorCount() {
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::thread::hardware_concurrency()));
}

}  // namespace quorvale
