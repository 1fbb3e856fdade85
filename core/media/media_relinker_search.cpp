#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/base/canonical_path.hpp"
#include "core/base/path_text.hpp"
#include "core/media/folder_walk.hpp"
#include "core/media/media_relinker.hpp"

namespace quorvale::MediaRelinker {

namespace fs = std::filesystem;

namespace {

// Characters (code points) rather than bytes, so accented folder names are not longer.
std::size_t characterCount(const fs::path& path) {
  const std::string& text = path.native();
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The hits in the order they are tried: those whose name matches `name` exactly in case
// first (a folder here may hold both "IMG_1.JPG" and "img_1.jpg", and they are different
// photos), then the shortest paths, each group in the order of the walk.
std::vector<FolderHit> ranked(std::vector<FolderHit> hits, std::string_view name) {
  const auto exact = [&](const FolderHit& hit) { return hit.url.filename().native() == name; };
  std::stable_sort(hits.begin(), hits.end(), [&](const FolderHit& a, const FolderHit& b) {
    const bool ea = exact(a);
    const bool eb = exact(b);
    if (ea != eb) return ea;
    return characterCount(a.url) < characterCount(b.url);
  });
  return hits;
}

// The best find for one asset: of its name ignoring case, exact-case names first, then those
// of its file size, then the shortest path, then the first found.
std::optional<FolderHit> bestMatch(const MediaAsset& asset, const FolderIndex& index) {
  const auto found = index.find(lowercasedName(asset.fileName));
  if (found == index.end() || found->second.empty()) return std::nullopt;
  std::vector<FolderHit> candidates = found->second;
  const auto keepIfAny = [&](auto predicate) {
    std::vector<FolderHit> kept;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept), predicate);
    if (!kept.empty()) candidates = std::move(kept);
  };
  keepIfAny([&](const FolderHit& hit) { return hit.url.filename().native() == asset.fileName; });
  keepIfAny([&](const FolderHit& hit) { return hit.fileSize == asset.fileSize.value(); });
  return ranked(std::move(candidates), asset.fileName).front();
}

std::vector<std::optional<FolderHit>> matchEach(std::span<const MediaAsset> assets,
                                                const fs::path& folder, FileAccess& registry) {
  std::set<std::string> wanted;
  for (const MediaAsset& asset : assets) wanted.insert(lowercasedName(asset.fileName));
  const FolderIndex index = scanFolder(folder, wanted, registry);
  std::vector<std::optional<FolderHit>> matches;
  matches.reserve(assets.size());
  for (const MediaAsset& asset : assets) matches.push_back(bestMatch(asset, index));
  return matches;
}

}  // namespace

std::string lowercasedName(std::string_view name) {
  const auto length = static_cast<std::int32_t>(
      std::min<std::size_t>(name.size(), std::numeric_limits<std::int32_t>::max()));
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), length));
  // Names that are not UTF-8 are compared as they are: a replacement character would make
  // different names equal.
  std::string roundTrip;
  text.toUTF8String(roundTrip);
  if (roundTrip != name) return std::string(name);
  std::string lowered;
  text.toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

FolderIndex scanFolder(const fs::path& folder, const std::set<std::string>& wantedNames,
                       FileAccess& registry) {
  FolderIndex index;
  if (wantedNames.empty()) return index;
  registry.withAccess(folder.string(), [&] {
    return walkFolder(folder, registry.sandbox(), [&](const FolderItem& item) {
      // Files, and links to files; never a folder that happens to carry a photo's name.
      std::error_code error;
      if (!item.isRegularFile() && !fs::is_regular_file(item.path, error)) return;
      std::string name = lowercasedName(item.path.filename().string());
      if (!wantedNames.contains(name)) return;
      const std::uintmax_t size = fs::file_size(item.path, error);
      index[std::move(name)].push_back(
          {item.path, error ? -1
                            : static_cast<std::int64_t>(std::min<std::uintmax_t>(
                                  size, std::numeric_limits<std::int64_t>::max()))});
    });
  });
  return index;
}

std::unordered_map<Uuid, fs::path> matchInFolder(std::span<const MediaAsset> assets,
                                                 const fs::path& folder, FileAccess& registry) {
  const auto matches = matchEach(assets, folder, registry);
  std::unordered_map<Uuid, fs::path> byID;
  for (std::size_t i = 0; i < assets.size(); ++i) {
    if (matches[i]) byID.try_emplace(assets[i].id, matches[i]->url);
  }
  return byID;
}

RelinkReport relinkInFolder(Project& project, const fs::path& folder, FileAccess& registry,
                            const std::unordered_set<Uuid>& undecodable) {
  RelinkReport report;

  // The watermark image and the soundtrack, each by its name: the first find that relinks.
  const auto relinkOne = [&](const std::string& path, const auto& relink) {
    const std::string name = lastPathComponent(path);
    const std::string wanted = lowercasedName(name);
    FolderIndex index = scanFolder(folder, {wanted}, registry);
    for (const FolderHit& hit : ranked(std::move(index[wanted]), name))
      if (relink(hit.url)) return RelinkReport::Outcome::relinked;
    return RelinkReport::Outcome::unresolved;
  };
  if (const auto watermarkPath = offlineWatermarkPath(project, registry)) {
    report.watermark = relinkOne(*watermarkPath, [&](const fs::path& file) {
      return relinkWatermark(project, file, registry).has_value();
    });
  }
  if (const auto soundtrackPath = offlineSoundtrackPath(project, registry)) {
    report.soundtrack = relinkOne(*soundtrackPath, [&](const fs::path& file) {
      return relinkSoundtrack(project, file, registry).has_value();
    });
  }

  std::vector<std::size_t> offline;
  std::vector<MediaAsset> offlineAssets;
  for (std::size_t i = 0; i < project.assets.size(); ++i) {
    if (!needsRelink(project.assets[i], registry, undecodable)) continue;
    offline.push_back(i);
    offlineAssets.push_back(project.assets[i]);
  }
  if (offline.empty()) return report;

  const auto matches = matchEach(offlineAssets, folder, registry);
  for (std::size_t k = 0; k < offline.size(); ++k) {
    const Uuid id = offlineAssets[k].id;
    if (!matches[k]) {
      report.unresolved.push_back(id);
      continue;
    }
    // Only the best find is tried: a second file of the same name may be another photo.
    const auto metadata = MetadataReader::read(matches[k]->url, registry);
    if (!metadata) {
      report.unresolved.push_back(id);
      continue;
    }
    project.assets.modify(offline[k],
                          [&](MediaAsset& asset) { repoint(asset, matches[k]->url, *metadata); });
    report.relinked.push_back(id);
  }
  return report;
}

}  // namespace quorvale::MediaRelinker
