#include "core/platform/files/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quorvale {

namespace {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

std::optional<std::error_code> typeProblem(mode_t mode) {
  if (S_ISDIR(mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(mode)) return notARegularFile();
  return std::nullopt;
}

}  // namespace

std::expected<std::size_t, std::error_code> readSome(const FileDescriptor& fd, char* into,
                                                     std::size_t room) {
  for (;;) {
    const ssize_t n = ::read(fd.get(), into, room);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(lastError());
  }
}

std::error_code notARegularFile() {
  // Its own category, so the text says what is wrong instead of "Invalid argument".
  class Category final : public std::error_category {
   public:
    const char* name() const noexcept override { return "quorvale.file"; }
    std::string message(int) const override { return "Not a regular file"; }
  };
  static const Category category;
  return {1, category};
}

std::expected<FileDescriptor, std::error_code> openRegularFile(const std::filesystem::path& path) {
  if (path.empty())
    return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  // Non-blocking, so that opening a FIFO returns at once; without a controlling terminal, so
  // that opening a terminal device can't take the process over.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::unexpected(lastError());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(lastError());
  if (auto problem = typeProblem(info.st_mode)) return std::unexpected(*problem);
  // A regular file ignores the flag, but a reader that hands the descriptor on should get the
  // ordinary kind.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<std::error_code> regularFileProblem(const std::filesystem::path& path) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return lastError();
  if (auto problem = typeProblem(info.st_mode)) return problem;
  if (::access(path.c_str(), R_OK) != 0) return lastError();
  return std::nullopt;
}

std::optional<std::error_code> checkRegularFile(const std::filesystem::path& path) {
  auto opened = openRegularFile(path);
  if (!opened) return opened.error();
  return std::nullopt;
}

}  // namespace quorvale
