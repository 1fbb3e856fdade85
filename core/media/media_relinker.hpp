#pragma once

// Finds offline media again and points the project at the new files: which assets are
// offline, the paths relative to the project file that let photos moved together with it be
// found at once, and relinking by a located file or by searching a folder. Works on a project
// value in place; the caller makes each change one undo step and adds the grants.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/uuid.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_importer.hpp"
#include "core/media/metadata_reader.hpp"
#include "core/model/media_asset.hpp"
#include "core/model/project.hpp"

namespace quorvale {

// What a folder search did.
struct RelinkReport {
  enum class Outcome { relinked, unresolved };

  std::vector<Uuid> relinked;         // offline assets now pointing at a found file, in asset order
  std::vector<Uuid> unresolved;       // offline assets without a usable file, in asset order
  std::optional<Outcome> watermark;   // absent when the watermark was not offline
  std::optional<Outcome> soundtrack;  // absent when the soundtrack was not offline

  // Something was relinked: an asset, the watermark image or the soundtrack.
  bool didRelink() const;

  bool operator==(const RelinkReport&) const = default;
};

namespace MediaRelinker {

// The assets whose files the registry can't read now, in asset order.
std::vector<MediaAsset> offlineAssets(const Project& project,
                                      FileAccess& registry = FileAccess::shared());
std::unordered_set<Uuid> offlineAssetIDs(const Project& project,
                                         FileAccess& registry = FileAccess::shared());
// Whether relinking looks for `asset`: its file can't be read now, or it is named in
// `undecodable` (readable, but not as an image).
bool needsRelink(const MediaAsset& asset, FileAccess& registry,
                 const std::unordered_set<Uuid>& undecodable);

// The way from `folder` to `file`, both made canonical: one ".." for each of the folder's
// components below the common ones, then the file's own ("../Pictures/a.jpg"; a file on
// another volume climbs up to "/" and down again).
std::string relativePath(const std::filesystem::path& folder, const std::filesystem::path& file);

// Gives every asset its path relative to the project file's folder; nothing else changes.
void updateRelativePaths(Project& project, const std::filesystem::path& documentFolder);

// Where the asset's relative path, taken from the document folder, leads: the joined path
// standardised (links on the way stay as written), without a trailing slash. None for an
// asset without a relative path.
std::optional<std::string> pathBesideDocument(const MediaAsset& asset,
                                              const std::filesystem::path& documentFolder);

// Re-points each unreadable asset whose relative path, taken from the document folder, names
// a file the metadata reader reads as an image; returns how many changed. Only `path` changes.
std::int64_t resolveMovedPaths(Project& project, const std::filesystem::path& documentFolder,
                               FileAccess& registry = FileAccess::shared());

// Points the asset at `file` with the facts of `metadata`: its canonical path, the name as
// passed, size, dates and type. Identifier, relative path and date added stay.
void repoint(MediaAsset& asset, const std::filesystem::path& file, const ImageMetadata& metadata);

// Points the asset with `id` at the located file, which only has to be a readable image, then
// every other offline asset of the same old folder whose recorded name lies in the located
// file's folder and reads as an image. Returns how many others moved along (0, reading
// nothing, when no asset has `id`). Fails with the reader's error for the located file, and
// then leaves the project as it was. `undecodable` names assets whose files are readable but
// hold no picture: they count as offline here.
std::expected<std::int64_t, MetadataReader::MetadataError> relinkAsset(
    Project& project, const Uuid& id, const std::filesystem::path& file,
    FileAccess& registry = FileAccess::shared(), const std::unordered_set<Uuid>& undecodable = {});

// The watermark's image path when the overlays have a watermark whose non-empty image path
// the registry can't read.
std::optional<std::string> offlineWatermarkPath(const Project& project,
                                                FileAccess& registry = FileAccess::shared());

// Points the watermark at the located image (its canonical path); with no watermark nothing
// is read. Fails with the reader's error, and then changes nothing.
std::expected<void, MetadataReader::MetadataError> relinkWatermark(
    Project& project, const std::filesystem::path& file,
    FileAccess& registry = FileAccess::shared());

// The soundtrack's path when there is a soundtrack whose non-empty path the registry can't
// read.
std::optional<std::string> offlineSoundtrackPath(const Project& project,
                                                 FileAccess& registry = FileAccess::shared());

// Points the soundtrack at the located file, which must hold playable audio (its canonical
// path and the file's length; volume, trim, fades, loop and mute stay); with no soundtrack
// nothing is read. Fails with the importer's error, and then changes nothing.
std::expected<void, MediaImporter::SoundtrackFailure> relinkSoundtrack(
    Project& project, const std::filesystem::path& file,
    FileAccess& registry = FileAccess::shared());

// A file met by a folder search.
struct FolderHit {
  std::filesystem::path url;
  std::int64_t fileSize = -1;  // -1 when it can't be read

  bool operator==(const FolderHit&) const = default;
};

// A folder search's finds, by lower-cased file name, in the order of the walk.
using FolderIndex = std::unordered_map<std::string, std::vector<FolderHit>>;

// A name as folder searches compare it: lower-cased (full Unicode case mapping, no locale),
// nothing else.
std::string lowercasedName(std::string_view name);

// The files (or links to files) below `folder`, at any depth, whose lower-cased names are
// wanted. Hidden items and the contents of packages are skipped, links to folders are not
// followed. No names, or a folder that can't be read, give an empty index; with no names the
// disk is not touched.
FolderIndex scanFolder(const std::filesystem::path& folder,
                       const std::set<std::string>& wantedNames,
                       FileAccess& registry = FileAccess::shared());

// The file each asset would be relinked to after one search of `folder`: among the files of
// its name (ignoring case), those whose name matches exactly in case are preferred, then
// those of the asset's file size, then the shortest path, then the first found. Several assets
// may get the same file.
std::unordered_map<Uuid, std::filesystem::path> matchInFolder(
    std::span<const MediaAsset> assets, const std::filesystem::path& folder,
    FileAccess& registry = FileAccess::shared());

// Searches `folder` for the offline watermark image and soundtrack (by name) and the offline assets
// (by name, preferring their file size), relinking each to its best find when that reads as an
// image. Never fails: what is not found, or whose find can't be read, stays offline and is
// reported as unresolved. The assets named in `undecodable` are searched for as offline.
RelinkReport relinkInFolder(Project& project, const std::filesystem::path& folder,
                            FileAccess& registry = FileAccess::shared(),
                            const std::unordered_set<Uuid>& undecodable = {});

}  // namespace MediaRelinker

}  // namespace quorvale

template <>
struct std::hash<quorvale::RelinkReport> {
  std::size_t operator()(const quorvale::RelinkReport& report) const noexcept;
};
