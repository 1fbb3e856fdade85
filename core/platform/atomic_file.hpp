#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace quorvale {

// Writes `bytes` to `path` so that a reader (or a crash) never sees a torn or empty file: the
// bytes go to a temporary file in the same folder, are flushed to disk, and the temporary is
// renamed over the destination. On failure the old file is untouched and no temporary is left.
std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path,
                                                         std::span<const char> bytes);

// The whole content of a file.
std::expected<std::string, std::error_code> readWholeFile(const std::filesystem::path& path);

}  // namespace quorvale
