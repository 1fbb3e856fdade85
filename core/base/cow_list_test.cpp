/*
 * Tests that a CowList behaves as a plain value while copies share its storage: a write through
 * one list must stay invisible in the others. Lists are built, copied and then changed at sizes up
 * to 300, and the results are compared by content, by iteration and by hash.
 */
#include "core/base/cow_list.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvale {
namespace {

CowList<std::string> numbered(int count) {
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) values.push_back("item " + std::to_string(i));
  return CowList<std::string>(values);
}

TEST(CowList, CopiesAreIndependentValues) {
  const CowList<std::string> original = numbered(200);
  CowList<std::string> copy = original;
  EXPECT_EQ(copy, original);

  copy.set(130, "changed");
  EXPECT_EQ(original[130], "item 130");
  EXPECT_EQ(copy[130], "changed");
  EXPECT_NE(copy, original);

  copy.set(130, "item 130");
  EXPECT_EQ(copy, original);  // equal again by value although no longer shared

  CowList<std::string> grown = original;
  grown.push_back("extra");
  EXPECT_EQ(original.size(), 200u);
  EXPECT_EQ(grown.size(), 201u);
  EXPECT_EQ(grown.back(), "extra");
  EXPECT_NE(grown, original);
}

TEST(CowList, BuildsAcrossChunkBoundaries) {
  CowList<int> list;
  std::vector<int> expected;
  for (int i = 0; i < 300; ++i) {
    list.push_back(i);
    expected.push_back(i);
    // The snapshot still holds the storage when modify runs, so the doubling must not reach it: at
    // i = 5 the list ends in 10 and the snapshot in 5. It dies at the end of each pass.
    const CowList<int> snapshot = list;  // shared at every step
    list.modify(static_cast<std::size_t>(i), [](int& v) { v *= 2; });
    expected.back() *= 2;
    EXPECT_EQ(snapshot.back(), i);
  }
  EXPECT_EQ(list.toVector(), expected);
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), expected);
  EXPECT_EQ(list.end() - list.begin(), 300);

  list.assign({});
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list, CowList<int>());
  EXPECT_EQ((CowList<int>{1, 2, 3}), (CowList<int>(std::vector<int>{1, 2, 3})));
  // The same elements in another order must differ, so equality depends on position.
  EXPECT_NE((CowList<int>{1, 2, 3}), (CowList<int>{1, 3, 2}));
}

// A list built element by element writes its own storage while it holds it alone, and never
// the storage a copy still shares.
TEST(CowList, AppendingNeverChangesACopy) {
  CowList<int> list;
  std::vector<int> expected;
  for (int i = 0; i < 64; ++i) {
    list.push_back(i);
    expected.push_back(i);
  }
  const CowList<int> full = list;  // a whole chunk, shared
  for (int i = 64; i < 200; ++i) list.push_back(i);
  EXPECT_EQ(full.toVector(), expected);
  EXPECT_EQ(full, CowList<int>(expected));
  EXPECT_NE(list, full);
  EXPECT_EQ(list.size(), 200u);
  EXPECT_EQ(list[199], 199);
}

TEST(CowList, HashesByValue) {
  CowList<int> a{1, 2, 3};
  CowList<int> b;
  // Growing b one element at a time gives it another history than a; hash containers need equal
  // lists to hash alike whatever their history.
  for (int v : {1, 2, 3}) b.push_back(v);
  EXPECT_EQ(std::hash<CowList<int>>{}(a), std::hash<CowList<int>>{}(b));
}

}  // namespace
}  // namespace quorvale
