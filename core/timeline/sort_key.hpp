#pragma once

// The four orders of photos and clips, shared by the media bin and the timeline's sort
// command. Every sort is total and deterministic: equal keys fall back to the file name, then
// the path (both in natural order), and finally to the position in the input, so sorting twice
// gives the same result and items that compare equal keep their relative order.

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/date.hpp"
#include "core/base/lenient_enum.hpp"
#include "core/base/uuid.hpp"
#include "core/model/clip.hpp"
#include "core/model/media_asset.hpp"

namespace quorvale {

enum class SortKey { name, dateTaken, dateModified, fileSize };

template <>
struct EnumCases<SortKey> {
  static constexpr std::array cases{
      std::pair{SortKey::name, std::string_view{"name"}},
      std::pair{SortKey::dateTaken, std::string_view{"dateTaken"}},
      std::pair{SortKey::dateModified, std::string_view{"dateModified"}},
      std::pair{SortKey::fileSize, std::string_view{"fileSize"}}};
  static constexpr SortKey fallback = SortKey::name;
};

constexpr std::string_view title(SortKey key) {
  switch (key) {
    case SortKey::name:
      return "Name";
    case SortKey::dateTaken:
      return "Date Taken";
    case SortKey::dateModified:
      return "Date Modified";
    case SortKey::fileSize:
      return "File Size";
  }
  return {};
}

// Two present dates compare by time; a present date comes before a missing one.
std::strong_ordering compareDates(const std::optional<Date>& a, const std::optional<Date>& b);

// The key's own comparison, then the file names, then the paths (natural order: case-
// insensitive, digits compared by value). Equal only for equal keys, names and paths.
// Sorting by date taken uses the modification date of a photo without a date taken.
std::strong_ordering compare(SortKey key, const MediaAsset& a, const MediaAsset& b);

// The general sort: any items, each mapped to its asset (or to none by `assetOf`, which
// returns a pointer). Descending reverses the whole comparison, tie-breaks included; items
// without an asset go last in either direction, in their input order; items that compare
// equal keep their input order in either direction.
template <std::ranges::random_access_range Items, class AssetOf>
requires std::ranges::sized_range<Items>
auto sortItems(const Items& items, SortKey key, bool ascending, AssetOf&& assetOf) {
  using T = std::ranges::range_value_t<Items>;
  const auto first = std::ranges::begin(items);
  const auto count = static_cast<std::size_t>(std::ranges::size(items));
  struct Entry {
    std::size_t position;
    const MediaAsset* asset;
  };
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const MediaAsset* asset = assetOf(first[static_cast<std::ptrdiff_t>(i)]);
    entries.push_back({i, asset});
  }
  // A strict total order (positions differ), so an unstable sort gives the one result.
  std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
    if (x.asset == nullptr || y.asset == nullptr) {
      if (x.asset != nullptr) return true;
      if (y.asset != nullptr) return false;
      return x.position < y.position;
    }
    const std::strong_ordering c = compare(key, *x.asset, *y.asset);
    if (c != 0) return ascending ? c < 0 : c > 0;
    return x.position < y.position;
  });
  std::vector<T> sorted;
  sorted.reserve(count);
  for (const Entry& entry : entries)
    sorted.push_back(first[static_cast<std::ptrdiff_t>(entry.position)]);
  return sorted;
}

std::vector<MediaAsset> sortAssets(std::span<const MediaAsset> assets, SortKey key, bool ascending);

// Each clip is ordered by the asset the map gives for its `assetID`.
std::vector<Clip> sortClips(std::span<const Clip> clips, SortKey key, bool ascending,
                            const std::unordered_map<Uuid, MediaAsset>& assetsByID);

}  // namespace quorvale
