#include "core/export/export_staging_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/base/path_text.hpp"
#include "core/base/uuid.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/platform/user_folders.hpp"

namespace quorvale {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view folderPrefix = "quorvale-export-";

std::error_code renameFile(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

// The writer has closed the file; make its bytes durable before the rename can replace an old
// file, so a crash never leaves an empty file where a whole one was. Best effort: a file that
// can't be opened makes the rename fail anyway.
void flushToDisk(const fs::path& file, int flags = O_RDONLY) {
  const int fd = ::open(file.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// `hidden` for a folder among the user's own files, which shows in no listing while the
// export runs.
std::expected<fs::path, std::error_code> createFolderIn(const fs::path& parent,
                                                        bool hidden = false) {
  const fs::path folder =
      parent / ((hidden ? "." : "") + std::string(folderPrefix) + Uuid::random().text());
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(error);
  return folder;
}

// The file system that holds `path`, or would hold it once made: that of its nearest folder
// that exists.
std::optional<dev_t> fileSystemOf(fs::path path) {
  while (true) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_dev;
    if (!path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
}

fs::path systemTemporaryFolder() {
  std::error_code error;
  fs::path folder = fs::temp_directory_path(error);
  if (error || folder.empty()) return "/tmp";
  return folder;
}

}  // namespace

fs::path StagingFile::userStagingParent() {
  return applicationFolder(UserFolder::cache);
}

std::expected<StagingFile, ExportError> StagingFile::make(
    const fs::path& destination, const std::optional<fs::path>& temporaryDirectory) {
  // A destination that names no file (the root, "." or "..") would put the staging file on
  // the folder itself.
  const std::string name = lastPathComponent(destination.native());
  if (name.empty() || name == "/" || name == "." || name == "..") {
    return std::unexpected(ExportError::cannotCreateOutput(
        fileErrorDescription(std::make_error_code(std::errc::is_a_directory), destination)));
  }

  std::expected<fs::path, std::error_code> folder = std::unexpected(std::error_code());
  fs::path parent;
  if (temporaryDirectory && !temporaryDirectory->empty()) {
    parent = *temporaryDirectory;
    folder = createFolderIn(parent);
  } else {
    // A folder on the destination's file system, so the finished file is renamed into place
    // rather than copied, and needs no room elsewhere: the user's cache folder when it lies
    // there, else a hidden folder beside the destination. When that can't be made, its error
    // is dropped and the system's temporary folder serves instead.
    const fs::path destinationFolder =
        destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    const fs::path cache = userStagingParent();
    const std::optional<dev_t> destinationFileSystem = fileSystemOf(destinationFolder);
    if (!cache.empty() && destinationFileSystem && fileSystemOf(cache) == destinationFileSystem)
      folder = createFolderIn(cache);
    else if (destinationFileSystem)
      folder = createFolderIn(destinationFolder, true);
    if (!folder) {
      parent = systemTemporaryFolder();
      folder = createFolderIn(parent);
    }
  }
  if (!folder) {
    return std::unexpected(
        ExportError::cannotCreateOutput(fileErrorDescription(folder.error(), parent)));
  }

  StagingFile staging;
  staging.directory = *folder;
  staging.destination = destination;
  staging.url = *folder / name;
  staging.ownsDirectory = true;
  return staging;
}

std::expected<void, ExportError> StagingFile::commit() const {
  return commit(renameFile);
}

std::expected<void, ExportError> StagingFile::commit(Move firstAttempt) const {
  // A rename replaces a file at the destination in one step, so the replace and the plain
  // move are the same operation here.
  flushToDisk(url);
  const std::error_code first = firstAttempt(url, destination);
  if (!first) {
    flushToDisk(destination.has_parent_path() ? destination.parent_path() : ".",
                O_RDONLY | O_DIRECTORY);
    removeOwnedDirectory();
    return {};
  }
  // The fallback never removes the old file first: the copy goes beside the destination and
  // is renamed over it only once it is complete, so a failed copy leaves the old file as it was.
  const auto copied = copyFileAtomically(url, destination);
  removeOwnedDirectory();
  if (copied) return {};
  return std::unexpected(ExportError::cannotCreateOutput(fileErrorDescription(first, destination)));
}

void StagingFile::discard() const noexcept {
  std::error_code ignored;
  if (ownsDirectory) {
    fs::remove_all(directory, ignored);
  } else {
    fs::remove(url, ignored);
  }
}

void StagingFile::removeOwnedDirectory() const noexcept {
  if (!ownsDirectory) return;
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace quorvale
