#include "core/platform/system/available_memory.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/platform/system/processor_count.hpp"

namespace quorvale {

namespace {

// The system's estimate of the memory a new workload can take without swapping.
std::optional<std::int64_t> systemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::int64_t kib = 0;
  std::string unit;
  while (meminfo >> name >> kib) {
    std::getline(meminfo, unit);
    if (name == "MemAvailable:") return kib * 1024;
  }
  return std::nullopt;
}

// What `ulimit -v` leaves beside the address space already mapped and what the threads of a
// process at work reserve without using (each a stack, and each of about two per core an
// allocator arena of 64 MiB), which counts against the limit all the same.
std::optional<std::int64_t> addressSpaceLeft() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const auto mapped = mappedAddressSpaceBytes();
  if (!mapped) return std::nullopt;
  const std::int64_t reserved = (std::int64_t{128} << 20) * activeProcessorCount();
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(limit.rlim_cur) - *mapped - reserved);
}

// What the memory limit of the process's control group (version 2) leaves.
std::optional<std::int64_t> controlGroupLeft() {
  std::ifstream cgroup("/proc/self/cgroup");
  std::string line;
  while (std::getline(cgroup, line)) {
    if (!line.starts_with("0::")) continue;
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    std::ifstream maximum(folder + "/memory.max");
    std::ifstream current(folder + "/memory.current");
    std::int64_t most = 0;
    std::int64_t used = 0;
    // "max" reads as no number: no limit.
    if (!(maximum >> most) || !(current >> used)) return std::nullopt;
    return std::max<std::int64_t>(0, most - used);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> mappedAddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  if (!(statm >> pages)) return std::nullopt;
  return pages * ::sysconf(_SC_PAGESIZE);
}

std::optional<std::int64_t> availableMemoryBytes() {
  std::optional<std::int64_t> least;
  for (const auto& figure : {systemAvailable(), addressSpaceLeft(), controlGroupLeft()})
    if (figure && (!least || *figure < *least)) least = figure;
  return least;
}

}  // namespace quorvale
