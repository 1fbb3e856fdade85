#pragma once

// The JSON file the preferences live in. Several instances of the application share one
// file, so a write reads the file again and changes only the keys it was given.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "core/base/json.hpp"

namespace quorvale::app {

// The file's top-level object; a missing file, or one that is not a JSON object, reads as an
// empty object.
Json readPreferencesFile(const std::filesystem::path& file);

// Read-modify-write: each key of `changes` is set to its value, or removed when it has none;
// every other key keeps what the file holds now. The folder is made when missing and the
// file is replaced atomically, so a failed write leaves the old file as it was.
std::expected<void, std::error_code> updatePreferencesFile(
    const std::filesystem::path& file, const std::map<std::string, std::optional<Json>>& changes);

}  // namespace quorvale::app
