#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quorvale {

// The whole content of a photo file, read in one go so that decoders work on memory: a file
// that shrinks or changes while it is decoded can't pull the bytes from under a decoder, and
// no decoder ever parses the path itself. Only a regular file is read: a folder, a device or
// a named pipe (whose opening would block until a writer comes) gives nothing, as does a
// file that can't be opened or read.
std::optional<std::vector<std::uint8_t>> readPhotoFile(const std::filesystem::path& path);

}  // namespace quorvale
