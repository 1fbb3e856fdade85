#include "core/platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "core/platform/file_descriptor.hpp"

namespace quorvale {

namespace {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

// Closes a descriptor and removes a temporary file unless released.
class TemporaryFile {
 public:
  TemporaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code() : lastError();
  }
  void release() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

// Writes all of `bytes`, retrying after interruptions.
std::error_code writeAll(int fd, const char* bytes, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    written += static_cast<std::size_t>(n);
  }
  return {};
}

// The hidden name of a temporary for `name`: ".name.XXXXXX", with the name cut short (on a
// character boundary) where the whole would be longer than a file name may be, so that every
// name the folder accepts can be replaced.
std::string temporaryName(const std::string& name) {
  constexpr std::size_t longestName = NAME_MAX;
  constexpr std::size_t added = std::char_traits<char>::length("..XXXXXX");
  std::size_t kept = std::min(name.size(), longestName - added);
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
    --kept;
  return "." + name.substr(0, kept) + ".XXXXXX";
}

// A temporary file beside `path`, with `mode`; fills it with `fill(fd)`, flushes it and renames
// it over `path`, then makes the rename itself durable.
template <class Fill>
std::expected<void, std::error_code> replaceThroughTemporary(const std::filesystem::path& path,
                                                             mode_t mode, Fill fill) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string pattern = (folder / temporaryName(path.filename().string())).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return std::unexpected(lastError());
  TemporaryFile temporary(fd, pattern);

  if (::fchmod(temporary.fd(), mode) != 0) return std::unexpected(lastError());
  if (auto error = fill(temporary.fd())) return std::unexpected(error);
  if (::fsync(temporary.fd()) != 0) return std::unexpected(lastError());
  if (auto error = temporary.close()) return std::unexpected(error);
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) return std::unexpected(lastError());
  temporary.release();

  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace

std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path,
                                                         std::span<const char> bytes) {
  // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return replaceThroughTemporary(path, mode,
                                 [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

std::expected<void, std::error_code> copyFileAtomically(const std::filesystem::path& source,
                                                        const std::filesystem::path& destination) {
  auto opened = openRegularFile(source);
  if (!opened) return std::unexpected(opened.error());
  const FileDescriptor& input = *opened;
  struct stat info {};
  if (::fstat(input.get(), &info) != 0) return std::unexpected(lastError());

  return replaceThroughTemporary(destination, info.st_mode & 07777, [&](int fd) -> std::error_code {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
      const ssize_t n = ::read(input.get(), buffer.data(), buffer.size());
      if (n == 0) return {};
      if (n < 0) {
        if (errno == EINTR) continue;
        return lastError();
      }
      if (auto error = writeAll(fd, buffer.data(), static_cast<std::size_t>(n))) return error;
    }
  });
}

std::expected<std::string, std::error_code> readWholeFile(const std::filesystem::path& path) {
  auto opened = openRegularFile(path);
  if (!opened) return std::unexpected(opened.error());
  const FileDescriptor& fd = *opened;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(lastError());
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(lastError());
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

}  // namespace quorvale
