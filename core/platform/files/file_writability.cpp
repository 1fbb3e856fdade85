/*
 * Asks the kernel first whether the effective user may write and, for the superuser alone, goes on
 * to read the mode bits.
 */
#include "core/platform/files/file_writability.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace quorvale {

namespace {

bool inGroup(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  return false;
}

// The write bit of the class the effective user falls in.
bool modeLetsWrite(const struct stat& info) {
  // The first class that matches decides alone: an owner of a file with mode 0446 is refused,
  // although others may write.
  if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
  if (inGroup(info.st_gid)) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

}  // namespace

bool mayChangeFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return true;
  // AT_EACCESS tests the effective user, the same one that modeLetsWrite judges.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return ::geteuid() != 0 || modeLetsWrite(info);
}

}  // namespace quorvale
