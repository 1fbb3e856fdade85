#pragma once

// The place of one document's autosave copy in the autosave folder: the copy
// "<uuid>.quorvale", a sidecar "<uuid>.json" naming the document's own file, and a lock
// "<uuid>.lock" that the owning process holds while the copy is its own. A copy whose lock can
// be taken was left by a run that ended without saving or discarding it.

#include <QLockFile>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quorvale::app {

class AutosaveSlot {
 public:
  // A new slot with a fresh name in `folder`; nothing is written or locked yet.
  static AutosaveSlot make(const std::filesystem::path& folder);
  // The copies in `folder` whose lock was free, each now locked by this process, in name order.
  static std::vector<AutosaveSlot> findAbandoned(const std::filesystem::path& folder);

  // Removes what runs that ended mid-write left in `folder` besides copies to offer: the
  // temporaries of unfinished writes, and locks and sidecars without a copy, unless their
  // process is still at work.
  static void removeLeftovers(const std::filesystem::path& folder);

  const std::filesystem::path& copyFile() const { return copy_; }
  std::filesystem::path sidecarFile() const;
  std::filesystem::path lockFile() const;

  // Takes the lock (making the folder when needed); true when this process holds it.
  bool lock();
  bool isLocked() const { return lock_ && lock_->isLocked(); }

  // What the sidecar says of the copy's document: its file (none for an untitled document),
  // and the name its window shows (the untitled name: "Untitled 2").
  struct Sidecar {
    std::optional<std::filesystem::path> documentFile;
    std::string documentName;
    bool operator==(const Sidecar&) const = default;
  };
  std::expected<void, std::error_code> writeSidecar(const Sidecar& sidecar) const;
  // The file the sidecar names; none when it names none or can't be read.
  std::optional<std::filesystem::path> documentFile() const;
  // The name the sidecar gives the document; none when it gives none or can't be read.
  std::optional<std::string> documentName() const;

  // Removes the copy and its sidecar and gives the lock up.
  void remove();
  // Gives the lock up and leaves the files for a later run.
  void release();

 private:
  explicit AutosaveSlot(std::filesystem::path copy);

  std::filesystem::path copy_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace quorvale::app
