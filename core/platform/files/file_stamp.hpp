#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvale {

// What tells one version of a file from the next without reading it: the file's identity (a
// file renamed over it has a new one), its size and its modification time.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` as it is now; none when there is no such file.
std::optional<FileStamp> fileStampOf(const std::filesystem::path& path);

}  // namespace quorvale
