#pragma once

// This process's memory as the kernel and the allocator see it: the resident set now, its peak
// since the last reset, and the bytes the C library's allocator hands out.

#include <malloc.h>

#include <fstream>
#include <string>

namespace quorvale::bench {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when it can't be read.
inline double statusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return 0.0;
}

inline double residentMiB() {
  return statusMiB("VmRSS");
}
inline double peakResidentMiB() {
  return statusMiB("VmHWM");
}
// From here on the peak is measured afresh.
inline void resetPeakResident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// What the allocator has handed out and not had back, in its arenas and in mappings of its own.
inline double heapInUseMiB() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace quorvale::bench
