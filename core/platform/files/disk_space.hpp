#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvale {

// The bytes an unprivileged process may still write on the file system that holds `path`;
// none when the system can't say (also for a file system of no blocks, such as /proc).
std::optional<std::int64_t> availableBytes(const std::filesystem::path& path);

}  // namespace quorvale
