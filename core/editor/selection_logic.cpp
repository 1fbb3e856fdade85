/*
 * Works out the selection and anchor that follow a click and returns them as a new result, leaving
 * its inputs as they are. Clicks outside the list are settled first; a plain click, or an extend
 * without a usable anchor, then leaves the switch for the shared ending.
 */
#include "core/editor/selection_logic.hpp"

#include <algorithm>

namespace quorvale {

SelectionLogic::Result SelectionLogic::apply(std::optional<std::int64_t> clickedIndex,
                                             Modifier modifier, std::span<const Uuid> orderedIDs,
                                             const std::unordered_set<Uuid>& selection,
                                             const std::optional<Uuid>& anchor) {
  const auto count = static_cast<std::int64_t>(orderedIDs.size());
  if (!clickedIndex || *clickedIndex < 0 || *clickedIndex >= count) {
    if (modifier == Modifier::none) return {};
    return {selection, anchor};
  }
  const std::size_t clicked = static_cast<std::size_t>(*clickedIndex);
  const Uuid& id = orderedIDs[clicked];

  switch (modifier) {
    case Modifier::none:
      break;
    case Modifier::toggle: {
      Result result{selection, id};
      // Erasing returns how many elements went, so 0 means the clip was not selected and has to be
      // added.
      if (!result.selection.erase(id)) result.selection.insert(id);
      return result;
    }
    case Modifier::extend: {
      if (!anchor) break;
      const auto found = std::find(orderedIDs.begin(), orderedIDs.end(), *anchor);
      if (found == orderedIDs.end()) break;
      const std::size_t from = static_cast<std::size_t>(found - orderedIDs.begin());
      // Sorting the ends lets the run go either way: anchor 5 and click 2 give 2 and 5, and the +
      // 1 below includes clip 5.
      const auto [lo, hi] = std::minmax(from, clicked);
      return {{orderedIDs.begin() + static_cast<std::ptrdiff_t>(lo),
               orderedIDs.begin() + static_cast<std::ptrdiff_t>(hi) + 1},
              anchor};
    }
  }
  return {{id}, id};
}

}  // namespace quorvale
