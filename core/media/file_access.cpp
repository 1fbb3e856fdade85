/*
 * Keeps two tables under one lock: places whose access has been started and stays so, and loose
 * files whose bookmarks wait to be resolved. Registration sorts each grant into one of them, and
 * `url` resolves a loose file's bookmark on first request and remembers the outcome. Read checks
 * ask the sandbox first and turn to the loose table only when it says no.
 */
#include "core/media/file_access.hpp"

#include <system_error>

#include "core/platform/files/bookmark.hpp"

namespace quorvale {

namespace {

// An error while looking, such as a folder that can't be searched, counts as no file and throws
// nothing.
bool fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}

// The process's sandbox lives for the whole process; the registry only borrows it.
std::shared_ptr<SimulatedSandbox> processSandbox() {
  // The deleter does nothing, because the sandbox is not owned here and must outlive the pointer.
  return std::shared_ptr<SimulatedSandbox>(&SimulatedSandbox::process(), [](SimulatedSandbox*) {});
}

}  // namespace

FileAccess::FileAccess() : FileAccess(processSandbox(), BookmarkKey::userKeyFile()) {}

FileAccess::FileAccess(std::shared_ptr<SimulatedSandbox> sandbox,
                       std::filesystem::path bookmarkKeyFile)
    : sandbox_(sandbox ? std::move(sandbox) : processSandbox()),
      keyFile_(std::move(bookmarkKeyFile)) {}

FileAccess& FileAccess::shared() {
  // Never destroyed: detached readers may still ask while the process exits.
  static FileAccess* const registry = new FileAccess();
  return *registry;
}

bool FileAccess::isSandboxed() {
  return SimulatedSandbox::process().isActive();
}

std::optional<std::filesystem::path> FileAccess::resolveLocked(
    std::span<const std::uint8_t> bookmark) {
  // The key is loaded by the first resolution, not by the constructor. If loading fails, `key_`
  // stays empty and the next resolution tries again.
  if (!key_) {
    auto key = BookmarkKey::loadOrCreate(keyFile_);
    if (!key) return std::nullopt;
    key_ = *key;
  }
  // A stale bookmark is used as it resolves; it is not renewed.
  auto resolved = resolveBookmark(bookmark, *key_);
  if (!resolved) return std::nullopt;
  return std::move(resolved->path);
}

void FileAccess::startLocked(const AccessGrant& grant) {
  // Registering the same folder twice must not start it twice, since nothing here stops an open
  // access.
  if (open_.contains(grant.path)) return;
  auto resolved = resolveLocked(grant.bookmark);
  if (!resolved) return;
  // Started for the rest of the process; a failed start stores nothing and is retried by
  // the next registration.
  if (sandbox_->startAccess(*resolved)) open_.emplace(grant.path, std::move(*resolved));
}

void FileAccess::registerGrants(std::span<const AccessGrant> grants,
                                const std::set<std::string>& openNowPaths) {
  if (grants.empty()) return;
  const std::lock_guard guard(lock_);
  for (const AccessGrant& grant : grants) {
    if (grant.isDirectory || openNowPaths.contains(grant.path)) {
      startLocked(grant);
      continue;
    }
    const auto found = files_.find(grant.path);
    // With unchanged bytes the entry keeps its resolved place or its failure mark. Replacing it
    // would forget both and resolve again.
    if (found != files_.end() && found->second.bookmark == grant.bookmark) continue;
    files_.insert_or_assign(grant.path, FileEntry{grant.bookmark, std::nullopt, false});
  }
}

std::optional<std::filesystem::path> FileAccess::url(const std::string& path) {
  const std::lock_guard guard(lock_);
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  FileEntry& entry = found->second;
  // After a failure `entry.url` is empty, so this one return serves both remembered outcomes.
  if (entry.url || entry.failed) return entry.url;
  entry.url = resolveLocked(entry.bookmark);
  entry.failed = !entry.url;
  return entry.url;
}

bool FileAccess::canRead(const std::string& path) {
  // The sandbox is asked before the lock is taken, and the lock is released again before the disk
  // is touched.
  if (sandbox_->canRead(path)) return true;
  {
    const std::lock_guard guard(lock_);
    const auto found = files_.find(path);
    if (found == files_.end() || found->second.failed) return false;
  }
  return fileExists(path);
}

bool FileAccess::needsPermission(const std::string& path) {
  return !canRead(path) && fileExists(path);
}

FileAccess::Counts FileAccess::registeredCounts() const {
  const std::lock_guard guard(lock_);
  return {open_.size(), files_.size()};
}

}  // namespace quorvale
