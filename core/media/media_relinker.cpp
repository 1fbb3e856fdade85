/*
 * Finds the photos, watermark and soundtrack of a project that can't be read where it says they
 * are, and points it at their new places. After a move, resolveMovedPaths tries the relative paths
 * kept in the assets; the relink functions take a file the caller names. All changes go into the
 * project passed in, and a new file is read before its entry is changed, so a returned error
 * leaves the project as it was. updateRelativePaths overwrites the relative paths from the current
 * ones, so it must not run before resolveMovedPaths has used them.
 */
#include "core/media/media_relinker.hpp"

#include <system_error>

#include "core/base/canonical_path.hpp"
#include "core/base/hashing.hpp"
#include "core/base/path_text.hpp"

namespace quorvale {

namespace fs = std::filesystem;

bool RelinkReport::didRelink() const {
  return !relinked.empty() || watermark == Outcome::relinked || soundtrack == Outcome::relinked;
}

namespace MediaRelinker {

namespace {

// The path with its last component removed, as text: "/a/b.jpg" gives "/a", "/a.jpg" gives
// "/", a bare name gives "".
std::string folderOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

// `name` inside `folder`, joined as text so that no name can replace the folder.
std::string inFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// An absolute path starts with "/" as a part of its own. The empty part that a trailing slash
// yields is dropped, or it would count as one more level.
std::vector<std::string> components(const std::string& canonical) {
  std::vector<std::string> parts;
  for (const auto& part : fs::path(canonical)) {
    if (!part.empty()) parts.push_back(part.string());
  }
  return parts;
}

}  // namespace

std::vector<MediaAsset> offlineAssets(const Project& project, FileAccess& registry) {
  std::vector<MediaAsset> offline;
  for (const MediaAsset& asset : project.assets) {
    if (!registry.canRead(asset.path)) offline.push_back(asset);
  }
  return offline;
}

std::unordered_set<Uuid> offlineAssetIDs(const Project& project, FileAccess& registry) {
  std::unordered_set<Uuid> ids;
  for (const MediaAsset& asset : project.assets) {
    if (!registry.canRead(asset.path)) ids.insert(asset.id);
  }
  return ids;
}

bool needsRelink(const MediaAsset& asset, FileAccess& registry,
                 const std::unordered_set<Uuid>& undecodable) {
  return undecodable.contains(asset.id) || !registry.canRead(asset.path);
}

// Drops the common start, then climbs once for each folder left over: from /a/b to /a/c/d.jpg the
// parts "/" and "a" are shared, so the result is "../c/d.jpg". Both sides are made canonical
// first, since ".." after a link would climb from the link's target.
std::string relativePath(const fs::path& folder, const fs::path& file) {
  const auto from = components(canonicalPath(folder.string()));
  const auto to = components(canonicalPath(file.string()));
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  std::string result;
  const auto add = [&](std::string_view part) {
    if (!result.empty()) result += '/';
    result += part;
  };
  for (std::size_t i = common; i < from.size(); ++i) add("..");
  for (std::size_t i = common; i < to.size(); ++i) add(to[i]);
  return result;
}

void updateRelativePaths(Project& project, const fs::path& documentFolder) {
  for (std::size_t i = 0; i < project.assets.size(); ++i) {
    std::string relative = relativePath(documentFolder, project.assets[i].path);
    project.assets.modify(i, [&](MediaAsset& asset) { asset.relativePath = std::move(relative); });
  }
}

// Builds the path without looking at the disk: "../x/a.jpg" from /d/p gives /d/x/a.jpg. The caller
// has to check that a photo is there.
std::optional<std::string> pathBesideDocument(const MediaAsset& asset,
                                              const fs::path& documentFolder) {
  if (!asset.relativePath) return std::nullopt;
  // Standardised only: links on the way stay as written.
  std::string path =
      fs::path(inFolder(documentFolder.string(), *asset.relativePath)).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::int64_t resolveMovedPaths(Project& project, const fs::path& documentFolder,
                               FileAccess& registry) {
  std::int64_t changed = 0;
  for (std::size_t i = 0; i < project.assets.size(); ++i) {
    const MediaAsset& asset = project.assets[i];
    // An asset readable at its old path keeps it, even if a copy lies beside the document. The
    // first test also makes the dereference below valid.
    if (!asset.relativePath || registry.canRead(asset.path)) continue;
    std::string moved = *pathBesideDocument(asset, documentFolder);
    // Only an image takes the photo's place: a relative path that names a folder, or climbs to
    // some other readable file, leaves the old path, which may yet come back.
    if (!MetadataReader::read(moved, registry)) continue;
    // Only the path changes; size, dates and name stay as stored, unlike in repoint.
    project.assets.modify(i, [&](MediaAsset& a) { a.path = std::move(moved); });
    ++changed;
  }
  return changed;
}

// Identifier, dateAdded and relativePath are left alone, so whatever refers to the asset by its id
// still finds it. The path has links resolved, while the name is that of the file as chosen.
void repoint(MediaAsset& asset, const fs::path& file, const ImageMetadata& metadata) {
  asset.path = canonicalPath(file.string());
  asset.fileName = lastPathComponent(file.string());
  asset.pixelWidth = metadata.pixelWidth;
  asset.pixelHeight = metadata.pixelHeight;
  asset.fileSize = metadata.fileSize;
  asset.dateTaken = metadata.dateTaken;
  asset.dateModified = metadata.dateModified;
  asset.typeIdentifier = metadata.typeIdentifier;
}

// Repoints the asset to `file`, then looks in that file's folder for others lost from the same old
// folder. Returns how many others were found, not counting the asset itself; an unknown id also
// gives 0.
std::expected<std::int64_t, MetadataReader::MetadataError> relinkAsset(
    Project& project, const Uuid& id, const fs::path& file, FileAccess& registry,
    const std::unordered_set<Uuid>& undecodable) {
  std::optional<std::size_t> located;
  for (std::size_t i = 0; i < project.assets.size() && !located; ++i) {
    if (project.assets[i].id == id) located = i;
  }
  if (!located) return 0;

  const auto metadata = MetadataReader::read(file, registry);
  if (!metadata) return std::unexpected(metadata.error());
  // Taken before repoint, which overwrites the path that the others are matched by.
  const std::string oldFolder = folderOf(project.assets[*located].path);
  const std::string newFolder = folderOf(file.string());
  project.assets.modify(*located, [&](MediaAsset& asset) { repoint(asset, file, *metadata); });

  std::int64_t others = 0;
  for (std::size_t i = 0; i < project.assets.size(); ++i) {
    if (i == *located) continue;
    const MediaAsset& asset = project.assets[i];
    // An exact match of the text: when /a/b has moved, an asset in /a/b/c isn't taken along.
    if (folderOf(asset.path) != oldFolder) continue;
    if (!needsRelink(asset, registry, undecodable)) continue;
    const fs::path sibling = inFolder(newFolder, asset.fileName);
    const auto found = MetadataReader::read(sibling, registry);
    if (!found) continue;
    project.assets.modify(i, [&](MediaAsset& a) { repoint(a, sibling, *found); });
    ++others;
  }
  return others;
}

// Empty also when there is no watermark or it has no image, so a value means a file that can't be
// read.
std::optional<std::string> offlineWatermarkPath(const Project& project, FileAccess& registry) {
  const auto& watermark = project.overlay.watermark;
  if (!watermark || !watermark->imagePath || watermark->imagePath->empty()) return std::nullopt;
  if (registry.canRead(*watermark->imagePath)) return std::nullopt;
  return watermark->imagePath;
}

std::expected<void, MetadataReader::MetadataError> relinkWatermark(Project& project,
                                                                   const fs::path& file,
                                                                   FileAccess& registry) {
  if (!project.overlay.watermark) return {};
  // Read only to prove that the file is an image; none of its facts are kept.
  const auto metadata = MetadataReader::read(file, registry);
  if (!metadata) return std::unexpected(metadata.error());
  project.overlay.watermark->imagePath = canonicalPath(file.string());
  return {};
}

std::optional<std::string> offlineSoundtrackPath(const Project& project, FileAccess& registry) {
  if (!project.soundtrack || project.soundtrack->path.empty()) return std::nullopt;
  if (registry.canRead(project.soundtrack->path)) return std::nullopt;
  return project.soundtrack->path;
}

std::expected<void, MediaImporter::SoundtrackFailure> relinkSoundtrack(Project& project,
                                                                       const fs::path& file,
                                                                       FileAccess& registry) {
  if (!project.soundtrack) return {};
  const auto found = MediaImporter::importSoundtrack(file, registry);
  if (!found) return std::unexpected(found.error());
  // Only path and length are taken over. The defaults importSoundtrack fills in are dropped, so
  // the project's volume, trim, fades and loop survive.
  project.soundtrack->path = found->path;
  project.soundtrack->durationSeconds = found->durationSeconds;
  return {};
}

}  // namespace MediaRelinker

}  // namespace quorvale

std::size_t std::hash<quorvale::RelinkReport>::operator()(
    const quorvale::RelinkReport& report) const noexcept {
  std::size_t seed = 0;
  // Each list is followed by its size, which marks where it ends: {a} and {b} mix in a, 1, b, 1,
  // but {a, b} and {} mix in a, b, 2, 0.
  for (const auto& id : report.relinked) quorvale::hashCombine(seed, id);
  quorvale::hashCombine(seed, report.relinked.size());
  for (const auto& id : report.unresolved) quorvale::hashCombine(seed, id);
  quorvale::hashCombine(seed, report.unresolved.size());
  quorvale::hashCombine(seed, report.watermark);
  quorvale::hashCombine(seed, report.soundtrack);
  return seed;
}
