/*
 * Manages the folder through which separate launches pass project files, and decides whether that
 * folder may be deleted. Paths build on the application folders, and an unknown base stays an
 * empty path all the way up. Recreating goes through the guarded removal first and then writes the
 * marker on which the next removal depends. Saving writes two files from one snapshot, and reading
 * turns either back into a project or a sentence saying why not.
 */
#include "devmodes/selfcheck/sandbox/working_folder.hpp"

#include <fmt/format.h>

#include <span>
#include <system_error>
#include <variant>

#include "core/model/project_codec.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/user_folders.hpp"

namespace quorvale::devmodes::sandbox {

namespace fs = std::filesystem;

namespace {

std::string named(const fs::path& path) {
  return fmt::format("\u201c{}\u201d", path.string());
}

// Encoding comes first, so a project that can't be encoded leaves an existing file untouched.
std::expected<void, std::string> writeProject(const Project& project, const fs::path& file) {
  const auto bytes = ProjectCodec::encode(project);
  if (!bytes) return std::unexpected(fmt::format("{} can't be encoded", named(file)));
  const auto written = writeFileAtomically(file, std::span<const char>(*bytes));
  if (!written)
    return std::unexpected(
        fmt::format("{} can't be written: {}", named(file), written.error().message()));
  return {};
}

}  // namespace

fs::path containerDataFolder() {
  return applicationFolder(UserFolder::data);
}

fs::path workingFolder() {
  const fs::path data = containerDataFolder();
  // Joining the name to an empty path would give a relative one, and removal and creation would
  // then act in the current directory.
  return data.empty() ? fs::path() : data / workingFolderName;
}

fs::path projectFile() {
  const fs::path folder = workingFolder();
  return folder.empty() ? fs::path() : folder / projectFileName;
}

fs::path projectWithoutGrantsFile() {
  const fs::path folder = workingFolder();
  return folder.empty() ? fs::path() : folder / projectWithoutGrantsName;
}

fs::path preferencesFile() {
  const fs::path config = applicationFolder(UserFolder::config);
  return config.empty() ? fs::path() : config / preferencesFileName;
}

bool isOurs(const fs::path& folder) {
  std::error_code error;
  // The error code makes a missing or unreadable folder answer false instead of throwing, so doubt
  // counts as not ours.
  return fs::is_regular_file(folder / markerName, error);
}

std::expected<void, std::string> removeIfOurs(const fs::path& folder) {
  if (folder.empty()) return {};
  std::error_code error;
  // Looks at the entry itself; plain status would report a link to a folder as a directory.
  const auto status = fs::symlink_status(folder, error);
  // Nothing there counts as done, and so does a status that can't be read.
  if (error || status.type() == fs::file_type::not_found) return {};
  // A link is never followed into a folder that may not be ours.
  if (status.type() != fs::file_type::directory || !isOurs(folder))
    return std::unexpected(
        fmt::format("{} was not made by the sandbox check and is left as it is", named(folder)));
  fs::remove_all(folder, error);  // what can't be removed stays; the next run sees the marker
  return {};
}

std::expected<void, std::string> recreate(const fs::path& folder) {
  if (folder.empty()) return std::unexpected(std::string("there is no data folder"));
  if (auto removed = removeIfOurs(folder); !removed) return removed;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    return std::unexpected(fmt::format("{} can't be created: {}", named(folder), error.message()));
  // The marker is empty because only its presence as a regular file is tested.
  const auto marked = writeFileAtomically(folder / markerName, std::span<const char>());
  if (!marked)
    return std::unexpected(
        fmt::format("{} can't be marked: {}", named(folder), marked.error().message()));
  return {};
}

std::expected<Project, std::string> saveProjectFiles(app::QuorvaleDocument& document,
                                                     const fs::path& folder) {
  Project snapshot = document.snapshot();
  if (auto written = writeProject(snapshot, folder / projectFileName); !written)
    return std::unexpected(written.error());
  // Both files come from the same snapshot, so they differ in their grants alone; the caller gets
  // the one that still has them.
  Project withoutGrants = snapshot;
  withoutGrants.grants = {};
  if (auto written = writeProject(withoutGrants, folder / projectWithoutGrantsName); !written)
    return std::unexpected(written.error());
  return snapshot;
}

std::expected<Project, std::string> readProjectFile(const fs::path& file) {
  auto decoded = ProjectCodec::read(file);
  if (!decoded) {
    // The error is a variant: a system error brings its own message, and anything else is put into
    // words by the codec.
    const std::string reason = std::visit(
        [](const auto& error) -> std::string {
          if constexpr (std::is_same_v<std::decay_t<decltype(error)>, std::error_code>)
            return error.message();
          else
            return ProjectCodec::description(error);
        },
        decoded.error());
    return std::unexpected(fmt::format("{} can't be read: {}", named(file), reason));
  }
  return std::move(decoded->project);
}

}  // namespace quorvale::devmodes::sandbox
