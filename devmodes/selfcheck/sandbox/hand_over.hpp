#pragma once

// What the command line hands over to a sandbox check launch, and how phase "import" sorts
// it: folders, sound files and loose photos, each in hand-over order.

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::devmodes::sandbox {

// The extensions of sound files, lower case, in the order they are tested.
inline constexpr std::string_view soundExtensions[] = {"m4a", "aiff", "aif", "wav", "caf", "mp3"};

struct HandOverParts {
  std::vector<std::filesystem::path> folders;  // paths that are folders now
  std::vector<std::filesystem::path> sounds;   // paths with a sound extension, folders too
  std::vector<std::filesystem::path> loose;    // neither: also paths that can't be examined

  bool operator==(const HandOverParts&) const = default;
};

// Whether the path's extension, in lower case, is a sound file's.
bool hasSoundExtension(const std::filesystem::path& path);

// Sorts the handed-over paths; a folder with a sound extension counts among both the folders
// and the sound files. Order within each list is the hand-over order.
HandOverParts partition(std::span<const std::filesystem::path> paths);

// Each argument as a path made absolute against the working folder, its bytes kept as given
// (no name is re-encoded, nothing is resolved).
std::vector<std::filesystem::path> absolutePaths(std::span<char* const> arguments);

}  // namespace quorvale::devmodes::sandbox
