/*
 * Compares paths with access grants purely as text, so both must be spelled in the same form
 * before they get here. liesBelow is the shared test: isCovered applies it to each folder grant,
 * and loosePhotos applies it to the first folder grant alone.
 */
#include "devmodes/selfcheck/sandbox/grant_coverage.hpp"

#include <algorithm>

namespace quorvale::devmodes::sandbox {

bool liesBelow(std::string_view path, std::string_view folder) {
  // The size test comes first so that the index is in range; the separator test keeps "/a/bc" out
  // of "/a/b".
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool isCovered(std::string_view path, std::span<const AccessGrant> grants) {
  return std::ranges::any_of(grants, [path](const AccessGrant& grant) {
    if (grant.path == path) return true;
    if (!grant.isDirectory) return false;
    // "/" needs its own case: for "/a", liesBelow would look for a second slash at index 1.
    return grant.path == "/" || liesBelow(path, grant.path);
  });
}

std::vector<std::string> uncoveredPaths(std::span<const std::string> needed,
                                        std::span<const AccessGrant> grants) {
  std::vector<std::string> uncovered;
  for (const std::string& path : needed)
    if (!isCovered(path, grants)) uncovered.push_back(path);
  return uncovered;
}

std::string grantedFolderPath(const Project& project) {
  for (const AccessGrant& grant : project.grants)
    if (grant.isDirectory) return grant.path;
  return std::string(noFolder);
}

std::vector<MediaAsset> loosePhotos(const Project& project) {
  const std::string folder = grantedFolderPath(project);
  std::vector<MediaAsset> loose;
  for (const MediaAsset& asset : project.assets)
    if (!liesBelow(asset.path, folder)) loose.push_back(asset);
  return loose;
}

Project reducedCopy(Project project) {
  // A shorter project skips the cut, as resize would pad it with default clips.
  if (project.clips.size() > reducedClipCount) {
    std::vector<Clip> first = project.clips.toVector();
    first.resize(reducedClipCount);
    project.clips.assign(std::move(first));
  }
  project.sequence.setSize({320, 180});
  return project;
}

}  // namespace quorvale::devmodes::sandbox
