/*
 * Orders assets by a chosen key, then by name and path, and applies that order to lists of assets
 * or clips. Both list functions pass sortItems a mapping to asset pointers, and it calls compare
 * for each pair that has two assets.
 */
#include "core/timeline/sort_key.hpp"

#include "core/base/natural_order.hpp"

namespace quorvale {

namespace {

std::strong_ordering sign(int value) {
  return value <=> 0;
}

}  // namespace

std::strong_ordering compareDates(const std::optional<Date>& a, const std::optional<Date>& b) {
  if (a && b) {
    // Dates are always finite, so their seconds are totally ordered.
    const double x = a->secondsSinceReference;
    const double y = b->secondsSinceReference;
    // Comparing doubles with <=> gives a partial ordering, which does not convert to the strong
    // one returned here.
    if (x < y) return std::strong_ordering::less;
    if (x > y) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
  }
  if (a) return std::strong_ordering::less;
  if (b) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

std::strong_ordering compare(SortKey key, const MediaAsset& a, const MediaAsset& b) {
  std::strong_ordering primary = std::strong_ordering::equal;
  switch (key) {
    case SortKey::name:
      // The name key leaves primary equal, so the name comparison below decides.
      break;
    case SortKey::dateTaken:
      // The fallback is chosen for each asset separately, so one photo's taken date can meet
      // another's modification date.
      primary = compareDates(a.dateTaken ? a.dateTaken : a.dateModified,
                             b.dateTaken ? b.dateTaken : b.dateModified);
      break;
    case SortKey::dateModified:
      primary = compareDates(a.dateModified, b.dateModified);
      break;
    case SortKey::fileSize:
      primary = a.fileSize.value() <=> b.fileSize.value();
      break;
  }
  if (primary != 0) return primary;
  if (const auto byName = sign(naturalCompare(a.fileName, b.fileName)); byName != 0) return byName;
  return sign(naturalCompare(a.path, b.path));
}

std::vector<MediaAsset> sortAssets(std::span<const MediaAsset> assets, SortKey key,
                                   bool ascending) {
  return sortItems(assets, key, ascending, [](const MediaAsset& asset) { return &asset; });
}

std::vector<Clip> sortClips(std::span<const Clip> clips, SortKey key, bool ascending,
                            const std::unordered_map<Uuid, MediaAsset>& assetsByID) {
  return sortItems(clips, key, ascending, [&](const Clip& clip) -> const MediaAsset* {
    // The pointer refers into the caller's map, which must stay unchanged during the sort; null
    // marks a clip whose asset is absent.
    const auto found = assetsByID.find(clip.assetID);
    return found == assetsByID.end() ? nullptr : &found->second;
  });
}

}  // namespace quorvale
