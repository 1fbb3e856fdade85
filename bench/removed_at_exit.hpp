#pragma once

// A run's files, removed with everything under them when the object goes: held in a static,
// when the benchmark program ends.

#include <filesystem>
#include <system_error>

namespace quorvale::bench {

struct RemovedAtExit {
  std::filesystem::path path;
  ~RemovedAtExit() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace quorvale::bench
