/*
 * Runs a table of clicks through the selection rule and compares both the selection and the anchor
 * that come back. Six random identifiers are made once and shared by the rows, which name them by
 * position through two small helpers. Each row brings its own starting selection and anchor, so no
 * row depends on the one before it.
 */
#include "core/editor/selection_logic.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quorvale {
namespace {

using Modifier = SelectionLogic::Modifier;

// Six clips, named by their timeline position.
const std::array<Uuid, 6> ids = [] {
  std::array<Uuid, 6> made;
  for (auto& id : made) id = Uuid::random();
  return made;
}();

// Positions must lie within 0 to 5, since they index the array directly; the out-of-range numbers
// in the table are click indices and do not pass through here.
std::unordered_set<Uuid> at(std::initializer_list<int> positions) {
  std::unordered_set<Uuid> set;
  for (const int p : positions) set.insert(ids[static_cast<std::size_t>(p)]);
  return set;
}

// No position gives no anchor, which lets a row describe a click made before anything was
// anchored.
std::optional<Uuid> anchorAt(std::optional<int> position) {
  if (!position) return std::nullopt;
  return ids[static_cast<std::size_t>(*position)];
}

TEST(SelectionLogic, ClicksChangeTheSelectionAndAnchor) {
  const Uuid stranger = Uuid::random();  // an anchor no longer in the list
  struct Case {
    const char* what;
    std::optional<std::int64_t> clicked;
    Modifier modifier;
    std::unordered_set<Uuid> selection;
    std::optional<Uuid> anchor;
    std::unordered_set<Uuid> expectedSelection;
    std::optional<Uuid> expectedAnchor;
  };
  // Index 6 is the first past the six clips and so tests the exact boundary. In the row where
  // extend replaces, anchor 1 and click 3 give 1, 2, 3, and the earlier 0 and 5 are dropped.
  const Case cases[] = {
      {"plain click", 3, Modifier::none, at({1, 2}), anchorAt(1), at({3}), anchorAt(3)},
      {"plain click on a selected clip", 2, Modifier::none, at({1, 2}), anchorAt(1), at({2}),
       anchorAt(2)},
      {"toggle adds", 4, Modifier::toggle, at({1}), anchorAt(1), at({1, 4}), anchorAt(4)},
      {"toggle removes and still anchors", 1, Modifier::toggle, at({1, 2}), anchorAt(2), at({2}),
       anchorAt(1)},
      {"extend backwards", 2, Modifier::extend, at({5}), anchorAt(5), at({2, 3, 4, 5}),
       anchorAt(5)},
      {"extend replaces", 3, Modifier::extend, at({0, 5}), anchorAt(1), at({1, 2, 3}), anchorAt(1)},
      {"extend onto the anchor", 1, Modifier::extend, at({0, 1}), anchorAt(1), at({1}),
       anchorAt(1)},
      {"extend without anchor", 3, Modifier::extend, at({0}), std::nullopt, at({3}), anchorAt(3)},
      {"extend from a lost anchor", 3, Modifier::extend, at({0}), stranger, at({3}), anchorAt(3)},
      {"plain click on nothing",
       std::nullopt,
       Modifier::none,
       at({1, 2}),
       anchorAt(1),
       {},
       std::nullopt},
      {"plain click outside the list", 6, Modifier::none, at({1}), anchorAt(1), {}, std::nullopt},
      {"plain click at a negative index",
       -1,
       Modifier::none,
       at({1}),
       anchorAt(1),
       {},
       std::nullopt},
      {"toggle on nothing", std::nullopt, Modifier::toggle, at({1, 2}), anchorAt(1), at({1, 2}),
       anchorAt(1)},
      {"extend on nothing", std::nullopt, Modifier::extend, at({1, 2}), anchorAt(1), at({1, 2}),
       anchorAt(1)},
      {"extend outside the list", 99, Modifier::extend, at({1}), anchorAt(1), at({1}), anchorAt(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = SelectionLogic::apply(c.clicked, c.modifier, ids, c.selection, c.anchor);
    // The two parts are compared separately because they can disagree: toggling clip 1 off removes
    // it from the selection yet leaves it as the anchor.
    EXPECT_EQ(result.selection, c.expectedSelection);
    EXPECT_EQ(result.anchor, c.expectedAnchor);
  }
}

}  // namespace
}  // namespace quorvale
