#include "core/platform/photo_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/platform/file_descriptor.hpp"

namespace quorvale {

std::optional<std::vector<std::uint8_t>> readPhotoFile(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  // Non-blocking, so that opening a named pipe returns at once; the type is checked on the
  // open descriptor, so the file can't be swapped between the check and the read.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    return std::nullopt;
  }

  try {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
      // A file that grew since the size was taken is read to its end.
      if (filled == bytes.size()) bytes.resize(bytes.size() + (std::size_t{1} << 16));
      const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace quorvale
