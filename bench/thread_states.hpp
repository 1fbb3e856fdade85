#pragma once

// A profile of this process's threads over time, taken from outside the code it watches: a
// thread of its own reads every thread's scheduler state (/proc/self/task/*/stat) every few
// milliseconds. Grouped by thread name, it shows which stage sleeps while another runs (a
// thread that is not running is waiting: for work, for a lock, for another stage); per slice
// of time, how many threads were running. On a machine that other work keeps busy, a thread
// waiting for a processor still counts as running.

#include <dirent.h>
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::bench {

class ThreadStates {
 public:
  explicit ThreadStates(std::chrono::milliseconds every = std::chrono::milliseconds(2),
                        std::chrono::milliseconds slice = std::chrono::milliseconds(250))
      : every_(every), slice_(slice), sampler_([this](std::stop_token stop) { run(stop); }) {}
  ThreadStates(const ThreadStates&) = delete;
  ThreadStates& operator=(const ThreadStates&) = delete;

  // Stops sampling and prints the profile.
  void print(std::FILE* out) {
    sampler_.request_stop();
    if (sampler_.joinable()) sampler_.join();
    std::fprintf(out, "threads by name (share of samples running, thread count):\n");
    for (const auto& [name, counts] : byName_) {
      const double all = static_cast<double>(counts.running + counts.waiting);
      std::fprintf(out, "  %-18s %5.1f %% running  (%zu threads)\n", name.c_str(),
                   all > 0 ? 100.0 * static_cast<double>(counts.running) / all : 0.0,
                   counts.ids.size());
    }
    std::fprintf(out, "threads running, per %lld ms:", static_cast<long long>(slice_.count()));
    for (const double running : slices_) std::fprintf(out, " %.1f", running);
    std::fprintf(out, "\n");
  }

 private:
  struct Counts {
    long running = 0;
    long waiting = 0;
    std::map<int, bool> ids;
  };

  void run(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "thread.sampler");
    const auto start = std::chrono::steady_clock::now();
    long sliceSamples = 0;
    long sliceRunning = 0;
    auto sliceEnd = start + slice_;
    while (!stop.stop_requested()) {
      long running = 0;
      if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
          if (entry->d_name[0] == '.') continue;
          std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
          std::string line;
          std::getline(stat, line);
          const auto open = line.find('(');
          const auto close = line.rfind(')');
          if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size())
            continue;
          const std::string name = line.substr(open + 1, close - open - 1);
          if (name == "thread.sampler") continue;
          Counts& counts = byName_[name];
          counts.ids[std::atoi(entry->d_name)] = true;
          if (line[close + 2] == 'R') {
            ++counts.running;
            ++running;
          } else {
            ++counts.waiting;
          }
        }
        ::closedir(tasks);
      }
      ++sliceSamples;
      sliceRunning += running;
      if (std::chrono::steady_clock::now() >= sliceEnd) {
        slices_.push_back(static_cast<double>(sliceRunning) / static_cast<double>(sliceSamples));
        sliceSamples = sliceRunning = 0;
        sliceEnd += slice_;
      }
      std::this_thread::sleep_for(every_);
    }
  }

  const std::chrono::milliseconds every_;
  const std::chrono::milliseconds slice_;
  std::map<std::string, Counts> byName_;
  std::vector<double> slices_;
  // Last: it stops before what it fills goes.
  std::jthread sampler_;
};

}  // namespace quorvale::bench
