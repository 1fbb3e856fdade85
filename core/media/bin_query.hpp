#pragma once

// The list the media bin shows: the project's photos filtered by the search text and put in
// the order the user picked. Pure functions over values.

#include <span>
#include <string_view>
#include <vector>

#include "core/media/bin_order.hpp"
#include "core/model/media_asset.hpp"

namespace quorvale::BinQuery {

// Whether every word of `query` (split at any Unicode white space) occurs in the asset's
// file name, ignoring case and accents ("cafe" finds "Café.jpg", "CAFÉ" finds "cafe.png"),
// the same in every locale. Only the file name is searched. A query without words matches
// every asset.
bool matches(const MediaAsset& asset, std::string_view query);

// The matching assets, in input order for import order (reversed when descending), else
// sorted by the order's key with its tie-breaks, stably.
std::vector<MediaAsset> apply(std::span<const MediaAsset> assets, std::string_view query,
                              BinOrder order, bool ascending);

}  // namespace quorvale::BinQuery
