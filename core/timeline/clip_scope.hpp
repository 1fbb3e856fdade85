#pragma once

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <utility>

#include "core/base/uuid.hpp"

namespace quorvale {

// Which clips an operation applies to: the clips whose identifiers are in a set, or every clip
// of the project. Identifiers of clips that are not in the project simply match nothing.
class ClipScope {
 public:
  static ClipScope all() { return ClipScope(true, {}); }
  static ClipScope clips(std::unordered_set<Uuid> ids) { return ClipScope(false, std::move(ids)); }

  bool isAll() const { return all_; }
  // The chosen identifiers; empty for the whole project.
  const std::unordered_set<Uuid>& ids() const { return ids_; }
  bool contains(const Uuid& clipID) const { return all_ || ids_.contains(clipID); }

  bool operator==(const ClipScope&) const = default;

 private:
  ClipScope(bool all, std::unordered_set<Uuid> ids) : all_(all), ids_(std::move(ids)) {}

  bool all_;
  std::unordered_set<Uuid> ids_;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::ClipScope> {
  std::size_t operator()(const quorvale::ClipScope& scope) const noexcept {
    // Equal sets may list their elements in different orders, so the element hashes are
    // combined without regard to order.
    std::size_t sum = scope.isAll() ? 0x51ED27ULL : scope.ids().size();
    for (const quorvale::Uuid& id : scope.ids())
      sum += std::hash<quorvale::Uuid>{}(id)*0x9E3779B97F4A7C15ULL;
    return sum;
  }
};
