/*
 * Checks bounded draws for range, evenness and repeatability over generators of different widths,
 * then the shuffle built on the same source. Seeds are fixed except in the one draw from the
 * system source, so the histogram checks give the same counts on each run.
 */
#include "core/timeline/random_source.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <vector>

#include "core/timeline/clip_ops.hpp"

namespace quorvale {
namespace {

// The generator is taken by value, so each call starts from the state it was given; the source
// then refers to this local copy until the draws are done.
template <class G>
std::vector<std::uint64_t> draws(G generator, std::uint64_t bound, int count) {
  RandomSource source(generator);
  std::vector<std::uint64_t> out;
  for (int i = 0; i < count; ++i) out.push_back(source.below(bound));
  return out;
}

// Generators of any range give unbiased, repeatable bounded draws.
template <class G>
void checkBoundedDraws() {
  constexpr int count = 6000;
  const auto first = draws(G(42), 6, count);
  EXPECT_EQ(first, draws(G(42), 6, count));
  EXPECT_NE(first, draws(G(43), 6, count));
  std::array<int, 6> histogram{};
  for (std::uint64_t value : first) {
    ASSERT_LT(value, 6u);
    ++histogram[value];
  }
  // 6000 draws over 6 values average 1000 each with a standard deviation near 29, so 150 allows
  // about five deviations.
  for (int n : histogram) EXPECT_NEAR(n, count / 6, 150);
}

TEST(RandomSource, BoundedDrawsAreUniformAndRepeatable) {
  checkBoundedDraws<std::mt19937_64>();
  checkBoundedDraws<std::mt19937>();
  checkBoundedDraws<std::minstd_rand>();  // its range is not a power of two
}

TEST(RandomSource, DegenerateAndHugeBounds) {
  std::mt19937_64 generator(1);
  RandomSource source(generator);
  EXPECT_EQ(source.below(0), 0u);
  EXPECT_EQ(source.below(1), 0u);
  // For this bound the rejection threshold is 1, so only a low product of 0 is redrawn.
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  for (int i = 0; i < 100; ++i) EXPECT_LT(source.below(top), top);
  RandomSource system = RandomSource::system();
  EXPECT_LT(system.below(10), 10u);
}

// Every arrangement of three items is equally likely (a biased shuffle misses this by far).
TEST(RandomSource, ShuffleIsUniform) {
  std::mt19937_64 generator(5);
  std::map<std::vector<int>, int> seen;
  constexpr int rounds = 6000;
  for (int i = 0; i < rounds; ++i) ++seen[ClipOps::shuffled(std::vector<int>{0, 1, 2}, generator)];
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, n] : seen) EXPECT_NEAR(n, rounds / 6, 150);

  // Two generators with one seed are needed because a shuffle advances the generator it is given.
  std::mt19937_64 a(9);
  std::mt19937_64 b(9);
  std::vector<int> items(50);
  for (int i = 0; i < 50; ++i) items[static_cast<std::size_t>(i)] = i;
  const auto once = ClipOps::shuffled(items, a);
  EXPECT_EQ(once, ClipOps::shuffled(items, b));
  EXPECT_TRUE(std::is_permutation(once.begin(), once.end(), items.begin()));
  EXPECT_TRUE(ClipOps::shuffled(std::vector<int>{}, a).empty());
}

}  // namespace
}  // namespace quorvale
