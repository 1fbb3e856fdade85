/*
 * Checks the ordering from two sides: hand-ordered rows fix which text comes first, and a mixed
 * list tests the laws of a total order over its pairs and triples. The sorting tests then pass
 * naturalLess to std::sort, first on one thread, then on eight at once against a single-threaded
 * result.
 */
#include "core/base/natural_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

// Each row is in ascending natural order.
TEST(NaturalOrder, OrdersNamesAsAFileBrowserDoes) {
  const std::vector<std::vector<std::string>> rows = {
      {"IMG_2", "IMG_10"},
      {"IMG_2.jpg", "IMG_9.jpg", "IMG_10.jpg", "IMG_100.jpg"},
      {"a2b", "a10b", "a10c"},
      {"x" + std::string(30, '9'), "x1" + std::string(30, '0')},  // runs longer than 64 bits
      {"apple", "Banana", "cherry"},                              // case does not lead
      {"eclair", "\u00E9clair", "ecluse"},                        // nor do accents
      {"\u00C9mile", "Zoe"},
      {"caf\u00E9", "cafes"},
      {"/Photos/Trip 2/z.jpg", "/Photos/Trip 10/a.jpg"},
      {"", "0", "a"},
  };
  for (const auto& row : rows) {
    // Only neighbours are compared, so the order of a row's far ends rests on transitivity, which
    // IsATotalOrder tests on its own texts.
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      SCOPED_TRACE(row[i] + " < " + row[i + 1]);
      EXPECT_LT(naturalCompare(row[i], row[i + 1]), 0);
      EXPECT_GT(naturalCompare(row[i + 1], row[i]), 0);
      EXPECT_TRUE(naturalLess(row[i], row[i + 1]));
      EXPECT_FALSE(naturalLess(row[i + 1], row[i]));
    }
  }
}

// Texts that differ only in case, accents, leading zeros or broken bytes still get a fixed
// order, so sorting is deterministic and only identical texts compare equal.
TEST(NaturalOrder, IsATotalOrder) {
  // The two texts with an embedded NUL need the explicit length 3: built from the plain literal,
  // both would stop at "a" and be equal.
  const std::vector<std::string> texts = {
      "abc",
      "ABC",
      "Abc",
      "IMG_2",
      "IMG_02",
      "img_2",
      "caf\u00E9",
      "cafe",
      "CAF\u00C9",
      "cafe\u0301",
      "\xFF",
      "\xFE",
      "a\xFF",
      "a\xFE",
      std::string("a\0b", 3),
      std::string("a\0c", 3),
      "",
  };
  for (const auto& a : texts) {
    EXPECT_EQ(naturalCompare(a, a), 0);
    for (const auto& b : texts) {
      if (a == b) continue;
      SCOPED_TRACE(testing::Message()
                   << testing::PrintToString(a) << " vs " << testing::PrintToString(b));
      const int ab = naturalCompare(a, b);
      EXPECT_NE(ab, 0);
      // Plain negation is a fair test because the results are exactly -1, 0 or 1, not arbitrary
      // magnitudes.
      EXPECT_EQ(ab, -naturalCompare(b, a));
      for (const auto& c : texts) {
        if (ab < 0 && naturalCompare(b, c) < 0) {
          EXPECT_LT(naturalCompare(a, c), 0);
        }
      }
    }
  }
}

TEST(NaturalOrder, CaseOnlyBreaksTies) {
  std::vector<std::string> names = {"b", "B", "a10", "A2", "a2", "C"};
  std::sort(names.begin(), names.end(), naturalLess);
  // A2 precedes a10 because 2 < 10 outweighs the case difference; case decides only within a2/A2
  // and b/B, small letter first.
  EXPECT_EQ(names, (std::vector<std::string>{"a2", "A2", "a10", "b", "B", "C"}));
}

TEST(NaturalOrder, SortsFromManyThreadsAtOnce) {
  std::vector<std::string> names;
  // 7919 shares no factor with 2000, so the numbers are a shuffle of 0 to 1999 without repeats: 0,
  // 1919, 1838 and so on.
  for (int i = 0; i < 2000; ++i)
    names.push_back("Sunrise " + std::to_string((i * 7919) % 2000) + ".jpg");
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end(), naturalLess);
  EXPECT_EQ(expected.front(), "Sunrise 0.jpg");
  EXPECT_EQ(expected[10], "Sunrise 10.jpg");
  EXPECT_EQ(expected.back(), "Sunrise 1999.jpg");

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // Sorting happens in a private copy; the captured names and expected are only read, and
      // mismatches is atomic.
      std::vector<std::string> mine = names;
      std::sort(mine.begin(), mine.end(), naturalLess);
      if (mine != expected) ++mismatches;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quorvale
