/*
 * Reads a whole regular file into memory through one descriptor. The size from fstat only sets the
 * first buffer; the read loop decides where the content ends.
 */
#include "core/platform/photo_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/platform/regular_file.hpp"

namespace quorvale {

std::optional<std::vector<std::uint8_t>> readPhotoFile(const std::filesystem::path& path) {
  auto opened = openRegularFile(path);
  if (!opened) return std::nullopt;
  const FileDescriptor& fd = *opened;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || info.st_size < 0) return std::nullopt;

  try {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
      // A file that grew since the size was taken is read to its end.
      if (filled == bytes.size()) bytes.resize(bytes.size() + (std::size_t{1} << 16));
      // Only a read of zero bytes marks the end, so a full buffer has to grow first: a 10-byte
      // file fills 10 bytes, then grows to 65546 for the read that returns 0.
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
