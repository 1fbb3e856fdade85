/*
 * Gathers the files a project reads and refuses a destination that is one of them. Paths are
 * compared by the file they lead to, not by their text, so both sides are looked up on disk at the
 * time of the call.
 */
#include "core/export/export_destination.hpp"

#include <sys/stat.h>

#include "core/base/path_text.hpp"

namespace quorvale {

namespace fs = std::filesystem;

std::vector<KeptFile> filesUsedBy(const Project& project) {
  using Use = ExportError::DestinationInUse::Use;
  std::vector<KeptFile> files;
  // Room for the photos plus one soundtrack and one watermark.
  files.reserve(project.assets.size() + 2);
  for (const MediaAsset& asset : project.assets) files.push_back({Use::photo, asset.url()});
  if (project.soundtrack) files.push_back({Use::soundtrack, project.soundtrack->url()});
  if (const auto& watermark = project.overlay.watermark;
      watermark && watermark->imagePath && !watermark->imagePath->empty()) {
    files.push_back({Use::watermark, fs::path(*watermark->imagePath)});
  }
  return files;
}

namespace {

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const fs::path& path) {
  struct stat info {};
  // stat follows symbolic links, so a link gets the identity of its target.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Identity{info.st_dev, info.st_ino};
}

}  // namespace

std::optional<ExportError> refusedDestination(const fs::path& destination,
                                              std::span<const KeptFile> kept) {
  const auto target = identityOf(destination);
  // Must come before the loop: two files that can't be looked up would both be nullopt and compare
  // equal.
  if (!target) return std::nullopt;
  for (const KeptFile& file : kept) {
    if (identityOf(file.path) == target)
      return ExportError::destinationInUse(file.use, lastPathComponent(file.path.native()));
  }
  return std::nullopt;
}

}  // namespace quorvale
