#include "core/media/access_grants.hpp"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quorvale {

namespace {

// Every text that, as a folder grant's path, would cover `path` without being equal to it:
// "/" and each prefix of the path that ends just before a "/" (for /a/b/c.jpg: /a/b, /a and
// the empty prefix). Walking these finds the covering folders in a handful of look-ups.
template <class Visit>
bool anyEnclosingFolder(std::string_view path, Visit&& visit) {
  if (path != "/" && visit(std::string_view("/"))) return true;
  for (std::size_t i = path.find('/'); i != std::string_view::npos; i = path.find('/', i + 1)) {
    const auto prefix = path.substr(0, i);
    if (prefix != "/" && visit(prefix)) return true;
  }
  return false;
}

}  // namespace

namespace AccessGrants {

std::vector<AccessGrant> merge(std::span<const AccessGrant> existing,
                               std::span<const AccessGrant> added) {
  // The result is kept as slots with a removal mark, indexed by path, so a large import
  // costs a few look-ups per grant instead of a pass over the whole list.
  std::vector<AccessGrant> slots(existing.begin(), existing.end());
  std::vector<bool> removed(slots.size(), false);
  std::unordered_map<std::string, std::vector<std::size_t>> byPath;
  std::unordered_map<std::string, std::size_t> folderCounts;
  const auto track = [&](std::size_t i) {
    byPath[slots[i].path].push_back(i);
    if (slots[i].isDirectory) ++folderCounts[slots[i].path];
  };
  const auto remove = [&](std::size_t i) {
    if (removed[i]) return;
    removed[i] = true;
    if (slots[i].isDirectory) --folderCounts[slots[i].path];
  };
  for (std::size_t i = 0; i < slots.size(); ++i) track(i);

  for (const AccessGrant& grant : added) {
    const bool alreadyCovered = anyEnclosingFolder(grant.path, [&](std::string_view folder) {
      const auto found = folderCounts.find(std::string(folder));
      return found != folderCounts.end() && found->second > 0;
    });
    if (alreadyCovered) continue;

    if (grant.isDirectory) {
      for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!removed[i] && grant.covers(slots[i].path)) remove(i);
      }
    } else if (const auto found = byPath.find(grant.path); found != byPath.end()) {
      for (const std::size_t i : found->second) remove(i);
    }
    slots.push_back(grant);
    removed.push_back(false);
    track(slots.size() - 1);
  }

  std::vector<AccessGrant> result;
  result.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!removed[i]) result.push_back(std::move(slots[i]));
  }
  return result;
}

std::vector<AccessGrant> prune(std::span<const AccessGrant> grants,
                               std::span<const std::string> neededPaths) {
  if (grants.empty()) return {};
  const std::unordered_set<std::string_view> needed(neededPaths.begin(), neededPaths.end());

  // A folder is used when it covers a needed path: is one, or encloses one.
  std::unordered_set<std::string_view> folders;
  for (const auto& grant : grants) {
    if (grant.isDirectory) folders.insert(grant.path);
  }
  std::unordered_set<std::string_view> usedFolders;
  for (const std::string_view path : needed) {
    if (folders.contains(path)) usedFolders.insert(path);
    anyEnclosingFolder(path, [&](std::string_view folder) {
      if (const auto found = folders.find(folder); found != folders.end()) {
        usedFolders.insert(*found);
      }
      return false;
    });
  }

  std::vector<AccessGrant> kept;
  for (const auto& grant : grants) {
    const bool keep =
        grant.isDirectory ? usedFolders.contains(grant.path) : needed.contains(grant.path);
    if (keep) kept.push_back(grant);
  }
  return kept;
}

std::vector<std::string> neededPaths(const Project& project) {
  std::vector<std::string> paths;
  paths.reserve(project.assets.size() + 2);
  for (const auto& asset : project.assets) paths.push_back(asset.path);
  if (project.soundtrack) paths.push_back(project.soundtrack->path);
  if (const auto& watermark = project.overlay.watermark;
      watermark && watermark->imagePath && !watermark->imagePath->empty()) {
    paths.push_back(*watermark->imagePath);
  }
  return paths;
}

std::set<std::string> openNowPaths(const Project& project) {
  std::set<std::string> paths;
  if (project.soundtrack) paths.insert(project.soundtrack->path);
  if (const auto& watermark = project.overlay.watermark;
      watermark && watermark->imagePath && !watermark->imagePath->empty()) {
    paths.insert(*watermark->imagePath);
  }
  return paths;
}

}  // namespace AccessGrants

}  // namespace quorvale
