#pragma once

// What an export may not write over: the open projects and the files a project reads. The
// save panel's Replace question can't tell a movie from the project it came from, so every
// export asks here before it renders anything.

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/export/export_error.hpp"
#include "core/model/project.hpp"

namespace quorvale {

// A file that must stay as it is, and what it is to the user.
struct KeptFile {
  ExportError::DestinationInUse::Use use = ExportError::DestinationInUse::Use::photo;
  std::filesystem::path path;
  bool operator==(const KeptFile&) const = default;
};

// Every photo of the project's bin, its soundtrack and its watermark image.
std::vector<KeptFile> filesUsedBy(const Project& project);

// `destinationInUse` for the first of `kept` that `destination` names; none when it names none.
// Files are compared by device and inode, so links, hard links and other spellings of a path
// are found; a destination with no file behind it names nothing an export could destroy.
std::optional<ExportError> refusedDestination(const std::filesystem::path& destination,
                                              std::span<const KeptFile> kept);

}  // namespace quorvale
