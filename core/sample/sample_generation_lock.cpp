#include "core/sample/sample_generation_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace quorvale {
namespace {

std::mutex& processWide() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

SampleGenerationLock::SampleGenerationLock(const std::filesystem::path& folder)
    : threads_(processWide()) {
  const auto path = folder / fileName;
  descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor_ < 0) return;
  while (::flock(descriptor_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // A file system without advisory locks: the mutex alone must do.
    ::close(descriptor_);
    descriptor_ = -1;
    return;
  }
}

SampleGenerationLock::~SampleGenerationLock() {
  // Closing the descriptor releases the advisory lock.
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace quorvale
