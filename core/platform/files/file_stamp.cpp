/*
 * Fills the stamp from a single stat call, which follows symbolic links; when that call fails,
 * there is no stamp.
 */
#include "core/platform/files/file_stamp.hpp"

#include <sys/stat.h>

namespace quorvale {

std::optional<FileStamp> fileStampOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
  // 2 s and 5 ns become 2000000005.
  return FileStamp{
      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::int64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * nanosecondsPerSecond + info.st_mtim.tv_nsec};
}

}  // namespace quorvale
