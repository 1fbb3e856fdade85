#pragma once

// Wall and CPU time of a stretch of work that spreads over threads: the CPU time is the whole
// process's (every thread's user and system time), so work moved to a worker still counts.
// On a loaded machine the wall time grows with the load while the CPU time mostly does not.

#include <chrono>
#include <ctime>

namespace quorvale::bench {

struct ProcessTimes {
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;
};

class ProcessClock {
 public:
  ProcessClock() : wall_(std::chrono::steady_clock::now()), cpu_(processCpuSeconds()) {}

  ProcessTimes elapsed() const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(),
            processCpuSeconds() - cpu_};
  }

  static double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

}  // namespace quorvale::bench
