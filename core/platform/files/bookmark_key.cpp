/*
 * Keeps the signing key in a file and makes one when none exists. loadOrCreate reads, creates only
 * if the file is absent, then reads again, so the key it returns comes from the file even when
 * another process made it. forUser puts a cache in front, shared by the process's threads behind a
 * mutex and tied to the key file's path.
 */
#include "core/platform/files/bookmark_key.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/platform/files/file_descriptor.hpp"
#include "core/platform/files/user_folders.hpp"

namespace quorvale {

namespace {

// Later calls may overwrite errno, so this has to run right after the one that failed.
std::error_code lastError() {
  return {errno, std::generic_category()};
}

std::expected<BookmarkKey, std::error_code> readKey(const std::filesystem::path& file) {
  // With O_NOFOLLOW a symbolic link as the last component fails with ELOOP, which loadOrCreate
  // hands back as an error without creating a key.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return std::unexpected(lastError());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(lastError());
  if (!S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(BookmarkKey::size)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  std::array<std::uint8_t, BookmarkKey::size> bytes{};
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(lastError());
    // The size was right at fstat, so an early end means the file has shrunk since; without this
    // check the loop would never finish.
    if (n == 0) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    have += static_cast<std::size_t>(n);
  }
  return BookmarkKey(bytes);
}

std::expected<std::array<std::uint8_t, BookmarkKey::size>, std::error_code> randomBytes() {
  std::array<std::uint8_t, BookmarkKey::size> bytes{};
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + have, bytes.size() - have, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(lastError());
    have += static_cast<std::size_t>(n);
  }
  return bytes;
}

// Writes a fresh key beside `file` and links it into place. mkostemp creates the temporary
// with O_EXCL and mode 0600, not inherited by programs started meanwhile; link() never replaces an
// existing file, so when another process got there first this one fails with EEXIST and reads that
// key instead. A reader never sees a half-written key, and a crash leaves at most a stray
// temporary.
std::error_code createKey(const std::filesystem::path& file) {
  const auto bytes = randomBytes();
  if (!bytes) return bytes.error();
  std::string pattern =
      (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return lastError();
  // The error comes in as a value, taken before unlink can change errno.
  auto fail = [&](std::error_code error) {
    ::unlink(pattern.c_str());
    return error;
  };
  if (::fchmod(fd.get(), 0600) != 0) return fail(lastError());
  std::size_t written = 0;
  while (written < bytes->size()) {
    const ssize_t n = ::write(fd.get(), bytes->data() + written, bytes->size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(lastError());
    written += static_cast<std::size_t>(n);
  }
  // The bytes are flushed before link gives them their final name; otherwise a crash could leave a
  // key file that has its name but not its contents.
  if (::fsync(fd.get()) != 0) return fail(lastError());
  if (auto error = fd.close()) return fail(error);
  const int linked = ::link(pattern.c_str(), file.c_str());
  // Saved before unlink can overwrite errno; it means something only when `linked` is not 0.
  const auto linkError = lastError();
  ::unlink(pattern.c_str());
  if (linked != 0 && linkError != std::errc::file_exists) return linkError;
  return {};
}

}  // namespace

std::filesystem::path BookmarkKey::userKeyFile() {
  const auto folder = applicationFolder(UserFolder::config);
  return folder.empty() ? folder : folder / "bookmark.key";
}

std::expected<BookmarkKey, std::error_code> BookmarkKey::loadOrCreate(
    const std::filesystem::path& file) {
  if (file.empty())
    return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  auto key = readKey(file);
  if (key || key.error() != std::errc::no_such_file_or_directory) return key;

  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) return std::unexpected(error);
  if (auto created = createKey(file)) return std::unexpected(created);
  return readKey(file);
}

std::expected<BookmarkKey, std::error_code> BookmarkKey::forUser() {
  static std::mutex lock;
  static std::optional<std::pair<std::filesystem::path, BookmarkKey>> remembered;
  const auto file = userKeyFile();
  const std::lock_guard guard(lock);
  // When the configuration folder changes, the path differs and the old key is not reused. The
  // mutex stays held while loading, so threads that arrive together wait for one load.
  if (remembered && remembered->first == file) return remembered->second;
  auto key = loadOrCreate(file);
  // Replaces a key remembered for another path. A failure is not kept, so the next call tries
  // again.
  if (key) remembered.emplace(file, *key);
  return key;
}

}  // namespace quorvale
