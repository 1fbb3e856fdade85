#pragma once

// A benchmark whose work runs in a child process of its own: the benchmark binary started
// again, through a launcher (see measured_process.hpp), with its job in the environment and
// running that one benchmark. The parent measures the child from outside, so the child's peak
// memory and times are its own.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/measured_process.hpp"

namespace quorvale::bench {

// Registers `run` as the benchmark `name`, for one iteration, when this process was started
// with every one of `jobVariables` set, as a child is; a normal run never lists it. Whether
// this process is such a child.
inline bool registerChildBenchmark(const char* name, void (*run)(benchmark::State&),
                                   std::initializer_list<const char*> jobVariables) {
  for (const char* variable : jobVariables)
    if (std::getenv(variable) == nullptr) return false;
  benchmark::RegisterBenchmark(name, run)->Iterations(1);
  return true;
}

// One part of a child's job: an environment variable and its value.
struct JobSetting {
  const char* variable = nullptr;
  std::string value;
};

// Runs the benchmark `name` in a child with `job` in its environment; the child's output goes
// to `log`, and `resultFile` is where its launcher leaves the figures.
inline ProcessRun runChildBenchmark(const char* name, const std::vector<JobSetting>& job,
                                    const std::filesystem::path& resultFile,
                                    const std::filesystem::path& log) {
  std::vector<std::string> environment;
  for (const JobSetting& setting : job)
    environment.push_back(fmt::format("{}={}", setting.variable, setting.value));
  return runMeasured({selfBinary().string(), fmt::format("--benchmark_filter=^{}/", name)},
                     resultFile, environment, log.string());
}

}  // namespace quorvale::bench
