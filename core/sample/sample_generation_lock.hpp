#pragma once

#include <filesystem>
#include <mutex>

namespace quorvale {

// Held while sample pictures are checked and written into a folder, so that two runs at once
// (two windows of one process, or two processes) take turns: a process-wide mutex for the
// threads of this process, and an advisory lock on a hidden file in the folder for other
// processes. When the folder can't hold the lock file, only the mutex is held.
class SampleGenerationLock {
 public:
  explicit SampleGenerationLock(const std::filesystem::path& folder);
  ~SampleGenerationLock();
  SampleGenerationLock(const SampleGenerationLock&) = delete;
  SampleGenerationLock& operator=(const SampleGenerationLock&) = delete;

  // The lock file's name inside the folder.
  static constexpr const char* fileName = ".sample.lock";

 private:
  std::unique_lock<std::mutex> threads_;
  int descriptor_ = -1;
};

}  // namespace quorvale
