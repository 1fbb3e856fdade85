/*
 * Decides whether a read is allowed by turning the path into canonical text and looking for that
 * text, or a folder above it, among the container folders, the handed-over paths and the started
 * scopes. Paths are stored and looked up through the same scopeKey, so comparing strings is
 * enough. The container list never changes after construction and is read without the lock, while
 * the two tables are used only under it. File system calls come before the lock is taken, so a
 * slow disk doesn't hold up other threads.
 */
#include "core/platform/files/simulated_sandbox.hpp"

#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "core/base/path_text.hpp"
#include "core/platform/files/user_folders.hpp"

namespace quorvale {

namespace {

// Whether some key of `scopes` is the path or one of the folders above it. Walks the path's
// ancestors (a handful of look-ups) rather than every scope.
template <class Scopes>
bool coveredBy(const Scopes& scopes, const std::string& path) {
  // The root needs its own look-up because the loop ends before the leading slash: "/a/b" is tried
  // whole, then as "/a", and the slash at 0 stops it.
  if (scopes.contains("/") || scopes.contains(path)) return true;
  for (auto slash = path.rfind('/'); slash != std::string::npos && slash > 0;
       slash = path.rfind('/', slash - 1)) {
    if (scopes.contains(path.substr(0, slash))) return true;
  }
  return false;
}

}  // namespace

SimulatedSandbox::SimulatedSandbox(std::vector<std::filesystem::path> containerFolders)
    : active_(true) {
  for (const auto& folder : containerFolders) {
    if (auto key = scopeKey(folder)) container_.push_back(std::move(*key));
  }
}

SimulatedSandbox& SimulatedSandbox::process() {
  static SimulatedSandbox* const sandbox = [] {
    if (!environmentNamesContainer()) return new SimulatedSandbox();
    std::vector<std::filesystem::path> container;
    for (const auto kind : {UserFolder::data, UserFolder::config, UserFolder::cache}) {
      if (auto folder = applicationFolder(kind); !folder.empty()) container.push_back(folder);
    }
    return new SimulatedSandbox(std::move(container));
  }();
  return *sandbox;  // never destroyed: readers may still run while the process exits
}

bool SimulatedSandbox::environmentNamesContainer() {
  return std::getenv(containerVariable) != nullptr;
}

std::optional<std::string> SimulatedSandbox::scopeKey(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  // Links are resolved in the part of the path that exists and the rest is kept as text, so a file
  // not made yet still gets a key.
  auto canonical = std::filesystem::weakly_canonical(absolute, error);
  if (error) return std::nullopt;
  std::string text = canonical.lexically_normal().string();
  // A missing tail keeps a trailing separator ("/a/b/" when b is missing); scopes never do.
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

void SimulatedSandbox::handOver(const std::filesystem::path& path) {
  auto key = scopeKey(path);
  if (!key) return;
  const std::lock_guard guard(lock_);
  handedOver_.insert(std::move(*key));
}

bool SimulatedSandbox::startScope(const std::string& key) {
  if (::access(key.c_str(), R_OK) != 0) return false;
  const std::lock_guard guard(lock_);
  ++started_[key];
  return true;
}

void SimulatedSandbox::stopScope(const std::string& key) {
  const std::lock_guard guard(lock_);
  const auto found = started_.find(key);
  if (found == started_.end()) return;
  // The entry must go with its last stop: coveredBy looks at keys and not at counts, so a 0 left
  // behind would keep the path readable.
  if (--found->second <= 0) started_.erase(found);
}

bool SimulatedSandbox::startAccess(const std::filesystem::path& path) {
  const auto key = scopeKey(path);
  return key && startScope(*key);
}

void SimulatedSandbox::stopAccess(const std::filesystem::path& path) {
  if (const auto key = scopeKey(path)) stopScope(*key);
}

std::int64_t SimulatedSandbox::startedCount(const std::filesystem::path& path) const {
  const auto key = scopeKey(path);
  if (!key) return 0;
  const std::lock_guard guard(lock_);
  const auto found = started_.find(*key);
  return found == started_.end() ? 0 : found->second;
}

bool SimulatedSandbox::permitsRead(const std::filesystem::path& path) const {
  if (!active_) return true;
  const auto key = scopeKey(path);
  // Inside a sandbox, a path that can't be made canonical is refused, since it can't be compared
  // with anything.
  if (!key) return false;
  for (const auto& folder : container_) {
    if (pathIsSameOrInside(*key, folder)) return true;
  }
  const std::lock_guard guard(lock_);
  return coveredBy(handedOver_, *key) || coveredBy(started_, *key);
}

bool SimulatedSandbox::canRead(const std::filesystem::path& path) const {
  return !path.empty() && ::access(path.c_str(), R_OK) == 0 && permitsRead(path);
}

AccessScope::AccessScope(SimulatedSandbox& sandbox, const std::filesystem::path& path)
    : sandbox_(sandbox) {
  if (auto key = SimulatedSandbox::scopeKey(path)) {
    // Keeping the key lets the destructor stop the very scope started here, even if a link in the
    // path has changed since; stopAccess works the key out anew.
    key_ = std::move(*key);
    started_ = sandbox_.startScope(key_);
  }
}

AccessScope::~AccessScope() {
  if (started_) sandbox_.stopScope(key_);
}

}  // namespace quorvale
