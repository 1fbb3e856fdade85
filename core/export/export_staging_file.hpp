#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "core/export/export_error.hpp"
#include "core/platform/files/file_descriptor.hpp"

namespace quorvale {

// The folder of its own that a movie or GIF export writes into, and the final move of the
// finished file to the destination the user chose. A failed or cancelled export therefore
// never leaves a partial file at the destination, and a file already there survives until the
// new one is complete. Used by the one export that made it; never shared.
//
// Order of use: `make` before the writer exists; `commit` once it has finished without error;
// `discard` on every failure or cancellation, a failed commit included.
//
// While an export runs, its process holds a lock on the folder; the lock goes with the process,
// so a folder whose lock is free was left by an export that a crash cut short.
struct StagingFile {
  std::filesystem::path url;          // where the writer writes: `directory` / destination's name
  std::filesystem::path directory;    // the staging folder
  std::filesystem::path destination;  // where the finished file ends up
  bool ownsDirectory = true;          // the folder was made for this export and goes with it
  // A hidden folder beside the destination is named by a link in the user's cache folder, so
  // a later launch finds it if the export never ends; empty otherwise.
  std::filesystem::path note;
  // The open folder that holds the lock; shared by the copies of this value.
  std::shared_ptr<const FileDescriptor> lock;

  // How the finished file first tries to reach the destination; the commit falls back to a
  // copy when it fails.
  using Move = std::error_code (*)(const std::filesystem::path& from,
                                   const std::filesystem::path& to);

  // Makes a new folder "quorvale-export-<UUID>" in `temporaryDirectory` when one is given.
  // Otherwise on the destination's file system: in the user's cache folder
  // ($XDG_CACHE_HOME/Quorvale, else ~/.cache/Quorvale) when it lies there, else as the hidden
  // ".quorvale-export-<UUID>" beside the destination; when that can't be made, in the system's
  // temporary folder. Fails with `cannotCreateOutput` when the destination's folder can't take
  // a new file (found by making one there and removing it) or the staging folder can't be
  // created; nothing is left then.
  static std::expected<StagingFile, ExportError> make(
      const std::filesystem::path& destination,
      const std::optional<std::filesystem::path>& temporaryDirectory);

  // The user's cache folder for staging (see `make`); empty when neither the variable nor a
  // home folder is known. Read from the environment on every call; never created.
  static std::filesystem::path userStagingParent();

  // `failure` as it reads once the staging folder's file system is looked at: a full disk,
  // or a writer's failure where no space is left, is `diskFull` naming the folder the user
  // knows (the destination's when the staging folder shares its file system). Ask before
  // `discard`, which gives the partial file's space back.
  ExportError explained(ExportError failure) const;

  // Removes the staging folders of exports whose process is gone: those in the user's cache
  // folder and the system's temporary folder, and the hidden ones the cache's links name.
  // Folders whose lock is held (a running export of any process, this one included) stay.
  // Returns where the exports whose folders went were going (a bare file name where the
  // folder told no more), so the user can learn they didn't finish; each is told once, since
  // its folder has gone. Errors of the file system are ignored.
  static std::vector<std::filesystem::path> removeAbandoned();

  // Puts the finished file at the destination (the file behind it where it is a symbolic
  // link), replacing a file there, then removes the
  // staging folder. When the file can't be renamed there (another file system, for one), it
  // is copied beside the destination, flushed and renamed over it, so an old file at the
  // destination is replaced whole or not at all. Fails with `cannotCreateOutput` carrying
  // the first attempt's error; the staging folder is gone either way.
  std::expected<void, ExportError> commit() const;
  // The same with another first attempt, so the fallback can be exercised where every
  // rename succeeds.
  std::expected<void, ExportError> commit(Move firstAttempt) const;

  // Removes the staging folder (or only the staging file when the folder is not owned).
  // Errors of the file system are ignored.
  void discard() const noexcept;
  // Removes the staging folder with everything in it when owned; errors are ignored.
  void removeOwnedDirectory() const noexcept;

  bool operator==(const StagingFile&) const = default;
};

}  // namespace quorvale
