/*
 * Checks how a list of values is reduced to uniform, mixed or none, and what can be read from or
 * mapped over the result. Expected results are built with the named factories and compared as a
 * whole, so both the case and the stored value must match.
 */
#include "core/editor/mixed.hpp"

#include <gtest/gtest.h>

#include <ranges>
#include <string>
#include <vector>

namespace quorvale {
namespace {

TEST(Mixed, SummarisesValuesAgainstTheFirst) {
  const struct {
    std::vector<int> values;
    // For a mixed row this carries the first value: 3, 4, 3 stops at the 4 and keeps 3.
    Mixed<int> want;
  } cases[] = {
      {{}, Mixed<int>::none()},
      {{3}, Mixed<int>::uniform(3)},
      {{3, 3, 3}, Mixed<int>::uniform(3)},
      {{3, 4, 3}, Mixed<int>::mixed(3)},
      {{4, 3}, Mixed<int>::mixed(4)},
      {{3, 3, 4}, Mixed<int>::mixed(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    EXPECT_EQ(Mixed<int>::of(c.values), c.want);
  }
  // A braced list can't be deduced as a range, so this call takes the initializer_list overload.
  EXPECT_EQ(Mixed<int>::of({7, 7}), Mixed<int>::uniform(7));
  EXPECT_EQ(Mixed<int>(), Mixed<int>::none());
  // The inspectors summarise one property of each selected item.
  const std::vector<std::string> names{"a.jpg", "b.jpg"};
  // The strings differ but both have five characters, so the summary of their sizes is uniform.
  EXPECT_EQ(Mixed<std::size_t>::of(names | std::views::transform(&std::string::size)),
            Mixed<std::size_t>::uniform(5));
}

TEST(Mixed, AccessorsTellTheCasesApart) {
  const Mixed<int> uniform = Mixed<int>::uniform(3);
  const Mixed<int> mixed = Mixed<int>::mixed(3);
  const Mixed<int> none = Mixed<int>::none();

  EXPECT_EQ(uniform.value(), 3);
  EXPECT_EQ(mixed.value(), std::nullopt);
  EXPECT_EQ(none.value(), std::nullopt);
  EXPECT_EQ(uniform.firstValue(), 3);
  // Only firstValue still gives the 3 here, since value is empty for a mixed selection.
  EXPECT_EQ(mixed.firstValue(), 3);
  EXPECT_EQ(none.firstValue(), std::nullopt);
  EXPECT_FALSE(uniform.isMixed());
  EXPECT_TRUE(mixed.isMixed());
  EXPECT_FALSE(none.isMixed());
  // Same payload, different case: not equal.
  EXPECT_NE(uniform, mixed);
  EXPECT_NE(Mixed<int>::uniform(3), Mixed<int>::uniform(4));
}

TEST(Mixed, MapKeepsTheCase) {
  const auto half = [](int v) { return v / 2; };
  EXPECT_EQ(Mixed<int>::uniform(6).map(half), Mixed<int>::uniform(3));
  // 6 and 7 halve to the same 3, yet the selection still differs.
  EXPECT_EQ(Mixed<int>::of({6, 7}).map(half), Mixed<int>::mixed(3));
  EXPECT_EQ(Mixed<int>::none().map(half), Mixed<int>::none());
  // The transform may change the type, here from int to std::string.
  EXPECT_EQ(Mixed<int>::uniform(2).map([](int v) { return std::to_string(v); }),
            Mixed<std::string>::uniform("2"));
}

}  // namespace
}  // namespace quorvale
