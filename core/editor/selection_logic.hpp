#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>

#include "core/base/uuid.hpp"

namespace quorvale {

// How a click on the timeline changes an ordered selection of clips.
struct SelectionLogic {
  // `toggle` is the Ctrl key, `extend` the Shift key; Ctrl wins when both are held.
  enum class Modifier { none, toggle, extend };

  struct Result {
    std::unordered_set<Uuid> selection;
    std::optional<Uuid> anchor;

    bool operator==(const Result&) const = default;
  };

  // `clickedIndex` indexes `orderedIDs` (the clips' identifiers in timeline order); nothing,
  // or an index outside the list, is a click on empty space. A plain click selects just the
  // clicked clip, toggle adds or removes it, and extend selects the run from the anchor to
  // it (replacing the selection; without an anchor in the list it acts as a plain click).
  // Every click on a clip makes it the anchor, except extend, which keeps the anchor.
  static Result apply(std::optional<std::int64_t> clickedIndex, Modifier modifier,
                      std::span<const Uuid> orderedIDs, const std::unordered_set<Uuid>& selection,
                      const std::optional<Uuid>& anchor);
};

}  // namespace quorvale
