#pragma once

// The folder in which the sandbox check's launches leave their project files for each other,
// and the clean-up at the end of the chain. The check removes only a folder it made itself,
// told by the marker file it writes on creating it: a folder of the same name that holds no
// marker is someone else's and is left alone.

#include <expected>
#include <filesystem>
#include <string>

#include "app/document/quorvale_document.hpp"
#include "core/model/project.hpp"

namespace quorvale::devmodes::sandbox {

inline constexpr const char* workingFolderName = "Sandbox Check";
inline constexpr const char* markerName = ".made-by-sandbox-check";
inline constexpr const char* projectFileName = "Check.quorvale";
inline constexpr const char* projectWithoutGrantsName = "Check without grants.quorvale";
inline constexpr const char* preferencesFileName = "sandbox-check-preferences.json";

// The container's data folder ("$XDG_DATA_HOME/Quorvale"); empty when it can't be known.
std::filesystem::path containerDataFolder();
// "…/Quorvale/Sandbox Check"; empty without a data folder.
std::filesystem::path workingFolder();
std::filesystem::path projectFile();
std::filesystem::path projectWithoutGrantsFile();
// "$XDG_CONFIG_HOME/Quorvale/sandbox-check-preferences.json"; empty without a config folder.
std::filesystem::path preferencesFile();

// Whether the folder holds the marker.
bool isOurs(const std::filesystem::path& folder);

// Removes the folder when the check made it (a failure to remove is ignored); an existing
// folder without the marker is left and named in the error. No folder is no error.
std::expected<void, std::string> removeIfOurs(const std::filesystem::path& folder);

// Removes an earlier folder of the check, then makes the folder anew with its marker.
std::expected<void, std::string> recreate(const std::filesystem::path& folder);

// Writes the document's save snapshot (grants pruned) to "Check.quorvale" and the same with
// its grants emptied to "Check without grants.quorvale", each atomically; returns the
// snapshot. A file already written stays when a later one fails.
std::expected<Project, std::string> saveProjectFiles(app::QuorvaleDocument& document,
                                                     const std::filesystem::path& folder);

// Reads and decodes a project file; the error names the file.
std::expected<Project, std::string> readProjectFile(const std::filesystem::path& file);

}  // namespace quorvale::devmodes::sandbox
