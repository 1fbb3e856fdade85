/*
 * Works out the folders as paths alone, without looking at the disk: an absolute path in the
 * variable of the kind wins, else a fixed tail is added to the home folder. An empty path means
 * "unknown" at each step and is passed on unchanged.
 */
#include "core/platform/files/user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quorvale {

namespace {

std::filesystem::path absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path homeFolder() {
  if (auto home = absoluteFromEnvironment("HOME"); !home.empty()) return home;
  // No usable $HOME: the password database still knows the user's home.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, and the buffer is then 16384 bytes.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user without an entry is no error to getpwuid_r: it returns 0 and leaves the result null, so
  // both are tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return {};
  }
  std::filesystem::path home(found->pw_dir);
  return home.is_absolute() ? home : std::filesystem::path();
}

}  // namespace

std::filesystem::path userBaseFolder(UserFolder kind) {
  const char* variable = "XDG_DATA_HOME";
  const char* fallback = ".local/share";
  switch (kind) {
    case UserFolder::data:
      break;
    case UserFolder::config:
      variable = "XDG_CONFIG_HOME";
      fallback = ".config";
      break;
    case UserFolder::cache:
      variable = "XDG_CACHE_HOME";
      fallback = ".cache";
      break;
  }
  if (auto folder = absoluteFromEnvironment(variable); !folder.empty()) return folder;
  const auto home = homeFolder();
  // Adding the tail to an empty home would give ".config", a path relative to the working folder.
  return home.empty() ? home : home / fallback;
}

std::filesystem::path applicationFolder(UserFolder kind) {
  const auto base = userBaseFolder(kind);
  return base.empty() ? base : base / "Quorvale";
}

}  // namespace quorvale
