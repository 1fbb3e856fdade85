#pragma once

// Where the application keeps its own files in the user's folders.

#include <filesystem>

namespace quorvale::app {

// "$XDG_DATA_HOME/Quorvale/Autosave": the autosave copies of unsaved documents.
std::filesystem::path autosaveFolder();
// "$XDG_DATA_HOME/Quorvale/recent-projects.json": the Open Recent list.
std::filesystem::path recentProjectsFile();

}  // namespace quorvale::app
