#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/model/access_grant.hpp"
#include "core/platform/files/bookmark_key.hpp"
#include "core/platform/files/simulated_sandbox.hpp"

namespace quorvale {

// The process-wide registry that turns the stored grants of the open projects back into
// access. Folder grants and the grants of the continuously read files (soundtrack, watermark
// image) are resolved and started at registration and stay started; loose file grants are
// resolved on their first read and started only around each single read, so however many
// loose photos a project holds, few accesses are open at once.
//
// Every reader of user files goes through it: `withAccess` around each read of a photo,
// `canRead` before using a file. One lock guards both tables; it is held through a whole
// registration (resolving and starting included) and a lazy resolution, and never while a
// reader's code runs. Entries are only added or replaced, never removed.
class FileAccess {
 public:
  struct Counts {
    std::size_t open = 0;   // started folder and open-now grants
    std::size_t files = 0;  // registered loose file grants
    bool operator==(const Counts&) const = default;
  };

  // An empty registry over the process's sandbox and this user's bookmark key.
  FileAccess();
  // An empty registry over the given sandbox, resolving bookmarks with the key kept in
  // `bookmarkKeyFile` (created there on first use).
  FileAccess(std::shared_ptr<SimulatedSandbox> sandbox, std::filesystem::path bookmarkKeyFile);

  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  // The one registry of the process, made on first use.
  static FileAccess& shared();
  // Whether the process runs in a sandbox: the environment held "APP_SANDBOX_CONTAINER_ID"
  // (with any value) when the process's sandbox was made. Computed once.
  static bool isSandboxed();

  // Makes the grants usable; `openNowPaths` names the file grants to start at once. Reports
  // nothing: a grant that can't be resolved or started leaves its files unreadable, unless
  // they are readable anyway, and is tried again by the next registration. Grants missing
  // from a later list stay registered.
  void registerGrants(std::span<const AccessGrant> grants,
                      const std::set<std::string>& openNowPaths);

  // Where the loose file grant registered for exactly `path` resolves, resolving it on first
  // use; absent without such a grant (folders and open-now files make none) or when its
  // resolution failed, which is never tried again until a registration brings other
  // bookmark bytes for the path. Starts nothing.
  std::optional<std::filesystem::path> url(const std::string& path);

  // Runs `body` exactly once, inside the access of the path's loose file grant when there is
  // one and it starts; the access is stopped afterwards, also when the body fails or throws.
  // The body's result, success or failure, is passed on unchanged.
  template <class Body>
  std::invoke_result_t<Body&> withAccess(const std::string& path, Body&& body) {
    const auto scoped = url(path);
    if (!scoped) return std::invoke(body);
    const AccessScope access(*sandbox_, *scoped);
    return std::invoke(body);
  }

  // Whether the file can be read now, or through a registered grant (a loose file grant not
  // yet resolved counts while its file exists).
  bool canRead(const std::string& path);
  // `canRead` is false but a file is in place: a photo that lacks permission, not one that
  // is missing.
  bool needsPermission(const std::string& path);

  Counts registeredCounts() const;

  SimulatedSandbox& sandbox() const { return *sandbox_; }

 private:
  struct FileEntry {
    std::vector<std::uint8_t> bookmark;
    std::optional<std::filesystem::path> url;  // once resolved
    bool failed = false;                       // resolution was tried and failed
  };

  // Both under `lock_`.
  std::optional<std::filesystem::path> resolveLocked(std::span<const std::uint8_t> bookmark);
  void startLocked(const AccessGrant& grant);

  const std::shared_ptr<SimulatedSandbox> sandbox_;
  const std::filesystem::path keyFile_;
  mutable std::mutex lock_;
  std::optional<BookmarkKey> key_;
  std::map<std::string, std::filesystem::path> open_;
  std::map<std::string, FileEntry> files_;
};

}  // namespace quorvale
