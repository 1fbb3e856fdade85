/*
 * Makes command-line arguments absolute and sorts paths into folders, sounds and loose files. A
 * folder is recognised by asking the file system and a sound by its name alone, which is why one
 * path can be both.
 */
#include "devmodes/selfcheck/sandbox/hand_over.hpp"

#include <algorithm>
#include <string>
#include <system_error>

namespace quorvale::devmodes::sandbox {

namespace fs = std::filesystem;

bool hasSoundExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  // An empty extension and the lone dot of "b." end here, so there is a character left after the
  // dot is erased.
  if (extension.size() < 2) return false;
  extension.erase(0, 1);
  // ASCII lower case only: the extensions compared with are ASCII, and no locale may turn a
  // byte of another encoding into one of theirs.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::ranges::find(soundExtensions, std::string_view(extension)) !=
         std::end(soundExtensions);
}

HandOverParts partition(std::span<const fs::path> paths) {
  HandOverParts parts;
  for (const fs::path& path : paths) {
    std::error_code error;
    // The overload with an error code doesn't throw, so a missing path just counts as no folder.
    const bool folder = fs::is_directory(path, error) && !error;
    const bool sound = hasSoundExtension(path);
    if (folder) parts.folders.push_back(path);
    if (sound) parts.sounds.push_back(path);
    if (!folder && !sound) parts.loose.push_back(path);
  }
  return parts;
}

std::vector<fs::path> absolutePaths(std::span<char* const> arguments) {
  std::vector<fs::path> paths;
  paths.reserve(arguments.size());
  std::error_code error;
  const fs::path here = fs::current_path(error);
  for (const char* argument : arguments) {
    fs::path path(argument);
    // Without a readable working folder, relative paths stay relative.
    if (path.is_relative() && !error) path = here / path;
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace quorvale::devmodes::sandbox
