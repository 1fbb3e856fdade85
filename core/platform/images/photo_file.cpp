#include "core/platform/images/photo_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "core/platform/files/regular_file.hpp"

namespace quorvale {

namespace {

char* asChars(std::uint8_t* bytes) {
  return reinterpret_cast<char*>(bytes);
}

// Reads to the end of the file from where the descriptor stands, after the `filled` bytes
// already in `bytes`; a file that grew since its size was taken is read to its end.
bool readToEnd(const FileDescriptor& fd, std::vector<std::uint8_t>& bytes, std::size_t filled) {
  try {
    for (;;) {
      if (filled == bytes.size()) bytes.resize(bytes.size() + (std::size_t{1} << 16));
      const auto n = readSome(fd, asChars(bytes.data() + filled), bytes.size() - filled);
      if (!n) return false;
      if (*n == 0) break;
      filled += *n;
    }
    bytes.resize(filled);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

std::optional<std::size_t> openedFileSize(const FileDescriptor& fd) {
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || info.st_size < 0) return std::nullopt;
  return static_cast<std::size_t>(info.st_size);
}

// Up to `count` bytes into `into`, fewer only at the end of the file; none on an error.
std::optional<std::size_t> readUpTo(const FileDescriptor& fd, std::uint8_t* into,
                                    std::size_t count) {
  std::size_t filled = 0;
  while (filled < count) {
    const auto n = readSome(fd, asChars(into + filled), count - filled);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    filled += *n;
  }
  return filled;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readPhotoFile(const std::filesystem::path& path) {
  auto opened = openRegularFile(path);
  if (!opened) return std::nullopt;
  const auto size = openedFileSize(*opened);
  if (!size) return std::nullopt;
  try {
    std::vector<std::uint8_t> bytes(*size);
    if (!readToEnd(*opened, bytes, 0)) return std::nullopt;
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

std::optional<PhotoFile> PhotoFile::open(const std::filesystem::path& path, std::size_t headBytes) {
  auto opened = openRegularFile(path);
  if (!opened) return std::nullopt;
  PhotoFile file(std::move(*opened));
  try {
    // One byte more than the head tells whether the head is the whole file.
    file.head_.resize(headBytes + 1);
    const auto read = readUpTo(file.fd_, file.head_.data(), file.head_.size());
    if (!read) return std::nullopt;
    file.headIsWhole_ = *read <= headBytes;
    if (file.headIsWhole_) {
      file.head_.resize(*read);
    } else {
      file.head_.resize(headBytes);
      if (::lseek(file.fd_.get(), static_cast<off_t>(headBytes), SEEK_SET) < 0) return std::nullopt;
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return file;
}

std::size_t PhotoFile::readOn(std::uint8_t* into, std::size_t room) {
  if (headIsWhole_) return 0;
  return readUpTo(fd_, into, room).value_or(0);
}

std::optional<std::vector<std::uint8_t>> PhotoFile::whole() {
  if (headIsWhole_) return head_;
  if (::lseek(fd_.get(), 0, SEEK_SET) < 0) return std::nullopt;
  try {
    std::vector<std::uint8_t> bytes(openedFileSize(fd_).value_or(0));
    if (!readToEnd(fd_, bytes, 0)) return std::nullopt;
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace quorvale
