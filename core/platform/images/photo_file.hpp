#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/platform/files/file_descriptor.hpp"

namespace quorvale {

// The whole content of a photo file, read in one go so that decoders work on memory: a file
// that shrinks or changes while it is decoded can't pull the bytes from under a decoder, and
// no decoder ever parses the path itself. Only a regular file is read: a folder, a device or
// a named pipe (whose opening would block until a writer comes) gives nothing, as does a
// file that can't be opened or read.
std::optional<std::vector<std::uint8_t>> readPhotoFile(const std::filesystem::path& path);

// A photo file read from its start as a decoder asks: its first bytes at once, in memory, then
// the rest piece by piece, so that a decoder that streams holds no more of the file than a
// piece; a decoder that needs all of it reads it whole, once more from the start. The same
// files as `readPhotoFile`; a file that changes meanwhile gives what `read` returns, never
// bytes taken from under a decoder.
class PhotoFile {
 public:
  static std::optional<PhotoFile> open(const std::filesystem::path& path, std::size_t headBytes);

  // The first bytes; the whole file when it is no longer.
  std::span<const std::uint8_t> head() const { return head_; }
  bool headIsWhole() const { return headIsWhole_; }
  // The next bytes after those read so far, up to `room`; 0 at the end or on a read error.
  std::size_t readOn(std::uint8_t* into, std::size_t room);
  // All of it, read again from the start.
  std::optional<std::vector<std::uint8_t>> whole();

 private:
  explicit PhotoFile(FileDescriptor fd) : fd_(std::move(fd)) {}

  FileDescriptor fd_;
  std::vector<std::uint8_t> head_;
  bool headIsWhole_ = false;
};

}  // namespace quorvale
