#include "core/export/export_staging_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/base/path_text.hpp"
#include "core/base/uuid.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/cleanup_owned_names.hpp"
#include "core/platform/files/disk_space.hpp"
#include "core/platform/files/user_folders.hpp"

namespace quorvale {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view folderPrefix = stagingFolderPrefix;
// The file in a staging folder that names the export's destination, for a later launch to
// tell the user which export a crash cut short. Hidden and of the staging folders' name, so
// that no movie is likely to share it; one that does goes unrecorded.
const std::string destinationRecord = "." + std::string(folderPrefix) + "destination";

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

// A staging folder, and the open folder holding its lock.
struct LockedFolder {
  fs::path path;
  std::shared_ptr<const FileDescriptor> lock;
};

bool sameFile(int fd, const fs::path& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Opens the folder and tries its lock without waiting: the open folder and whether the lock
// was taken (a file system without locks takes none, and no one else does either).
std::pair<std::shared_ptr<const FileDescriptor>, bool> lockFolder(const fs::path& folder) {
  auto fd = std::make_shared<const FileDescriptor>(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd->get() < 0) return {nullptr, false};
  if (::flock(fd->get(), LOCK_EX | LOCK_NB) == 0) return {fd, true};
  if (errno == EWOULDBLOCK) return {nullptr, false};
  return {fd, false};
}

// `hidden` for a folder among the user's own files, which shows in no listing while the
// export runs. The folder is this export's once its lock is held and it is still in place: a
// launch clearing abandoned folders at this very moment may have taken it for one.
std::expected<LockedFolder, std::error_code> createFolderIn(const fs::path& parent,
                                                            bool hidden = false) {
  constexpr int attempts = 4;
  for (int attempt = 1;; ++attempt) {
    const fs::path folder =
        parent / ((hidden ? "." : "") + std::string(folderPrefix) + Uuid::random().text());
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(error);
    auto lock = lockFolder(folder).first;
    if (lock && sameFile(lock->get(), folder)) return LockedFolder{folder, std::move(lock)};
    if (attempt == attempts)
      return std::unexpected(std::make_error_code(std::errc::device_or_resource_busy));
  }
}

// Names a hidden staging folder in the user's cache folder, so that a launch after a crash
// finds it. Best effort: without the note the folder is only left behind.
fs::path noteElsewhere(const fs::path& folder) {
  const fs::path cache = StagingFile::userStagingParent();
  if (cache.empty()) return {};
  std::error_code error;
  fs::create_directories(cache, error);
  const fs::path note = cache / folder.filename().string().substr(1);
  fs::create_directory_symlink(folder, note, error);
  return error ? fs::path() : note;
}

// Whether a new file can be made in `folder`, found by making one and removing it again: the
// finished movie is put there at the end, and a folder that can't take it must fail the
// export before the first frame, not after the last.
std::error_code canCreateFileIn(const fs::path& folder) {
  const fs::path probe = folder / ("." + std::string(folderPrefix) + Uuid::random().text());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

// Names the destination in the staging folder; best effort, the export needs no record.
void recordDestination(const fs::path& folder, const fs::path& destination) {
  if (destination.filename() == destinationRecord) return;
  std::error_code error;
  const fs::path absolute = fs::absolute(destination, error);
  const std::string text = (error ? destination : absolute).string();
  (void)writeFileAtomically(folder / destinationRecord,
                            std::span<const char>(text.data(), text.size()));
}

// Where the export that staged in `folder` was going: the destination its record names, else
// the name of the file it wrote there, else nothing.
fs::path destinationStagedIn(const fs::path& folder) {
  if (const auto recorded = readWholeFile(folder / destinationRecord);
      recorded && !recorded->empty())
    return fs::path(*recorded);
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename() != destinationRecord) return entry->path().filename();
  }
  return {};
}

// Removes `folder` when no one holds its lock; where its export was going when it is gone.
std::optional<fs::path> removeIfAbandoned(const fs::path& folder) noexcept {
  if (!lockFolder(folder).second) return std::nullopt;
  // Read under the lock, as the folder goes, so no other launch reports the same export.
  fs::path destination;
  try {
    destination = destinationStagedIn(folder);
  } catch (const std::bad_alloc&) {
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);  // under the lock, so no new export takes the folder meanwhile
  if (fs::exists(folder, ignored)) return std::nullopt;
  return destination;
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

  const fs::path destinationFolder =
      destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  if (const std::error_code error = canCreateFileIn(destinationFolder)) {
    return std::unexpected(
        ExportError::cannotCreateOutput(fileErrorDescription(error, destination)));
  }

  std::expected<LockedFolder, std::error_code> folder = std::unexpected(std::error_code());
  fs::path parent;
  if (temporaryDirectory && !temporaryDirectory->empty()) {
    parent = *temporaryDirectory;
    folder = createFolderIn(parent);
  } else {
    // A folder on the destination's file system, so the finished file is renamed into place
    // rather than copied, and needs no room elsewhere: the user's cache folder when it lies
    // there, else a hidden folder beside the destination. When that can't be made, its error
    // is dropped and the system's temporary folder serves instead.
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
  staging.directory = folder->path;
  staging.destination = destination;
  staging.url = folder->path / name;
  staging.ownsDirectory = true;
  staging.lock = std::move(folder->lock);
  recordDestination(folder->path, destination);
  if (folder->path.filename().string().starts_with('.')) staging.note = noteElsewhere(folder->path);
  return staging;
}

std::expected<void, ExportError> StagingFile::commit() const {
  return commit(renameFile);
}

std::expected<void, ExportError> StagingFile::commit(Move firstAttempt) const {
  // A rename replaces a file at the destination in one step, so the replace and the plain
  // move are the same operation here.
  flushToDisk(url);
  // A link at the destination stays a link, to the new movie.
  const fs::path target = fileBehindLinks(destination).value_or(destination);
  const std::error_code first = firstAttempt(url, target);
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
  if (const auto error = writeFailure(copied.error(), destination.parent_path(), {});
      error.is<ExportError::DiskFull>())
    return std::unexpected(error);
  return std::unexpected(ExportError::cannotCreateOutput(fileErrorDescription(first, destination)));
}

ExportError StagingFile::explained(ExportError failure) const {
  const bool full =
      failure.is<ExportError::DiskFull>() ||
      (failure.is<ExportError::WriterFailed>() && availableBytes(directory) == std::int64_t{0});
  if (!full) return failure;
  fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  struct stat staged {
  }, destined{};
  if (::stat(directory.c_str(), &staged) != 0 || ::stat(folder.c_str(), &destined) != 0 ||
      staged.st_dev != destined.st_dev)
    folder = directory.parent_path();
  return ExportError::diskFull(lastPathComponent(folder.native()));
}

void StagingFile::discard() const noexcept {
  if (ownsDirectory) return removeOwnedDirectory();
  std::error_code ignored;
  fs::remove(url, ignored);
}

void StagingFile::removeOwnedDirectory() const noexcept {
  if (!ownsDirectory) return;
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  if (!note.empty()) fs::remove(note, ignored);
}

std::vector<fs::path> StagingFile::removeAbandoned() {
  std::vector<fs::path> cutShort;
  const auto removed = [&cutShort](std::optional<fs::path> destination) {
    if (!destination) return false;
    if (!destination->empty()) cutShort.push_back(std::move(*destination));
    return true;
  };
  const uid_t user = ::getuid();
  const auto ownedBy = [user](const fs::path& path, auto isKind) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && info.st_uid == user && isKind(info.st_mode);
  };
  const auto isFolder = [](mode_t mode) { return S_ISDIR(mode); };
  const auto isLink = [](mode_t mode) { return S_ISLNK(mode); };
  for (const fs::path& parent : {userStagingParent(), systemTemporaryFolder()}) {
    if (parent.empty()) continue;
    std::error_code error;
    for (fs::directory_iterator entry(parent, error), end; !error && entry != end;
         entry.increment(error)) {
      const fs::path path = entry->path();
      if (!path.filename().string().starts_with(folderPrefix)) continue;
      if (ownedBy(path, isFolder)) {
        removed(removeIfAbandoned(path));
      } else if (ownedBy(path, isLink)) {
        // A note naming a hidden folder beside a destination: it goes with its folder.
        std::error_code unread;
        const fs::path folder = fs::read_symlink(path, unread);
        if (unread || !folder.filename().string().starts_with("." + std::string(folderPrefix)))
          continue;
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(folder, ignored)) ||
            (ownedBy(folder, isFolder) && removed(removeIfAbandoned(folder))))
          fs::remove(path, ignored);
      }
    }
  }
  return cutShort;
}

}  // namespace quorvale
