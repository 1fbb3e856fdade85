#pragma once

// The orders the media bin offers, as its order menu lists them.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"
#include "core/timeline/sort_key.hpp"

namespace quorvale {

enum class BinOrder { importOrder, name, dateTaken, dateModified, fileSize };

// Stored by case name; unrecognised text reads as import order. `caseNamed<BinOrder>` accepts
// exactly the stored texts (capitalisation counts).
template <>
struct EnumCases<BinOrder> {
  static constexpr std::array cases{
      std::pair{BinOrder::importOrder, std::string_view{"importOrder"}},
      std::pair{BinOrder::name, std::string_view{"name"}},
      std::pair{BinOrder::dateTaken, std::string_view{"dateTaken"}},
      std::pair{BinOrder::dateModified, std::string_view{"dateModified"}},
      std::pair{BinOrder::fileSize, std::string_view{"fileSize"}}};
  static constexpr BinOrder fallback = BinOrder::importOrder;
};

constexpr std::string_view title(BinOrder order) {
  switch (order) {
    case BinOrder::importOrder:
      return "Import Order";
    case BinOrder::name:
      return "Name";
    case BinOrder::dateTaken:
      return "Date Taken";
    case BinOrder::dateModified:
      return "Date Modified";
    case BinOrder::fileSize:
      return "File Size";
  }
  return {};
}

// The sort behind the order; import order has none (the project's own order).
constexpr std::optional<SortKey> sortKey(BinOrder order) {
  switch (order) {
    case BinOrder::importOrder:
      return std::nullopt;
    case BinOrder::name:
      return SortKey::name;
    case BinOrder::dateTaken:
      return SortKey::dateTaken;
    case BinOrder::dateModified:
      return SortKey::dateModified;
    case BinOrder::fileSize:
      return SortKey::fileSize;
  }
  return std::nullopt;
}

}  // namespace quorvale
