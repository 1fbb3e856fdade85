#include "core/platform/files/disk_space.hpp"

#include <sys/statvfs.h>

#include <limits>

namespace quorvale {

std::optional<std::int64_t> availableBytes(const std::filesystem::path& path) {
  struct statvfs info {};
  if (path.empty() || ::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // A file system without blocks (/proc, /sys) keeps no files and says nothing of space.
  if (info.f_blocks == 0) return std::nullopt;
  const auto blocks = static_cast<unsigned long long>(info.f_bavail);
  const auto blockSize = static_cast<unsigned long long>(info.f_frsize);
  constexpr auto largest =
      static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  if (blockSize != 0 && blocks > largest / blockSize)
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * blockSize);
}

}  // namespace quorvale
