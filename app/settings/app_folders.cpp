/*
 * Both paths hang off the application's data folder, and an empty folder gives an empty path
 * rather than a name relative to the working directory.
 */
#include "app/settings/app_folders.hpp"

#include "core/platform/files/user_folders.hpp"

namespace quorvale::app {

std::filesystem::path autosaveFolder() {
  const auto folder = applicationFolder(UserFolder::data);
  return folder.empty() ? folder : folder / "Autosave";
}

std::filesystem::path recentProjectsFile() {
  const auto folder = applicationFolder(UserFolder::data);
  return folder.empty() ? folder : folder / "recent-projects.json";
}

}  // namespace quorvale::app
