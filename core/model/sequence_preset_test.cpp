#include "core/model/sequence_preset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <thread>
#include <unordered_set>
#include <vector>

namespace quorvale {

// Sizes print as "1920×1080" in failure messages.
static void PrintTo(const PixelSize& s, std::ostream* os) {
  *os << s.description();
}

namespace sequence_preset_test {

constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();

TEST(SequencePreset, CatalogueInMenuOrder) {
  const struct {
    const SequencePreset& preset;
    const char* id;
    const char* name;
    std::int64_t width, height;
    const char* sizeText;
  } rows[] = {
      {SequencePreset::hd1080(), "hd1080", "1080p 16:9", 1920, 1080, "1920 × 1080"},
      {SequencePreset::uhd4k(), "uhd4k", "4K UHD", 3840, 2160, "3840 × 2160"},
      {SequencePreset::hd720(), "hd720", "720p", 1280, 720, "1280 × 720"},
      {SequencePreset::vertical(), "vertical", "Vertical 9:16", 1080, 1920, "1080 × 1920"},
      {SequencePreset::square(), "square", "Square 1:1", 1080, 1080, "1080 × 1080"},
      {SequencePreset::portrait(), "portrait", "Portrait 4:5", 1080, 1350, "1080 × 1350"},
      {SequencePreset::classic(), "classic", "Classic 4:3", 1440, 1080, "1440 × 1080"},
      {SequencePreset::photo(), "photo", "Photo 3:2", 1620, 1080, "1620 × 1080"},
  };
  const auto all = SequencePreset::all();
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    // The named members are the catalogue's own entries, in its order.
    EXPECT_EQ(&rows[i].preset, &all[i]);
    EXPECT_EQ(all[i], (SequencePreset{rows[i].id, rows[i].name, rows[i].width, rows[i].height}));
    EXPECT_EQ(all[i].sizeText(), rows[i].sizeText);
  }
  std::unordered_set<SequencePreset> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), all.size());
}

TEST(SequencePreset, CatalogueIsOneTableUnderConcurrentFirstUse) {
  std::vector<const SequencePreset*> seen(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &SequencePreset::photo(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const SequencePreset*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0]->id, "photo");
}

TEST(SequencePreset, MatchingNeedsTheExactSize) {
  EXPECT_EQ(SequencePreset::matching(1920, 1080), SequencePreset::hd1080());
  EXPECT_EQ(SequencePreset::matching(1080, 1080), SequencePreset::square());
  EXPECT_EQ(SequencePreset::matching(1080, 1920), SequencePreset::vertical());
  EXPECT_EQ(SequencePreset::matching(1921, 1080), std::nullopt);
  EXPECT_EQ(SequencePreset::matching(1080, 1921), std::nullopt);
  EXPECT_EQ(SequencePreset::matching(-1920, -1080), std::nullopt);
}

TEST(SequencePreset, SizeMatchingImage) {
  const struct {
    std::int64_t width, height, longSide;
    PixelSize want;
  } cases[] = {
      {4000, 3000, 1920, {1920, 1440}},
      {4001, 3000, 1920, {1920, 1440}},  // 1439.64 rounds to 1440
      {3000, 4000, 1920, {1440, 1920}},
      {1000, 750, 1920, {1000, 750}},  // never enlarged
      {33, 17, 1920, {34, 18}},        // odd sides rounded up to even
      {15, 9, 1920, {16, 16}},         // raised to the smallest side
      {6000, 1000, 8192, {6000, 1000}},
      {20000, 10000, 20000, {8192, 8192}},  // a long side beyond the canvas range is capped
      {0, 3000, 1920, {1920, 1080}},
      {3000, 0, 1920, {1920, 1080}},
      {-4000, 3000, 1920, {1920, 1080}},
      {lowest, lowest, 1920, {1920, 1080}},
      // A long side of 0 or less shrinks the image to nothing, which the side rule lifts.
      {4000, 3000, 0, {16, 16}},
      {4000, 3000, -1920, {16, 16}},
      {4000, 3000, lowest, {16, 16}},
      // Sizes at the 64-bit limit neither overflow nor escape the canvas range.
      {huge, huge, huge, {8192, 8192}},
      {huge, 1, 1920, {1920, 16}},
      {1, huge, huge, {16, 8192}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " × " << c.height << " to " << c.longSide);
    EXPECT_EQ(SequencePreset::sizeMatchingImage(c.width, c.height, c.longSide), c.want);
  }
}

TEST(SequencePreset, AspectDiffers) {
  const double nan = std::nan("");
  const struct {
    std::int64_t iw, ih, cw, ch;
    double tolerance;
    bool want;
  } cases[] = {
      {4000, 3000, 1920, 1080, 0.03, true},
      {1920, 1080, 3840, 2160, 0.03, false},
      {1366, 768, 1920, 1080, 0.03, false},  // 0.04 % off
      {1080, 1080, 1920, 0, 0.03, false},    // a zero height counts as a square canvas
      {1920, 1080, 1920, 0, 0.03, true},
      {1920, 1080, 1920, 1080, 0.0, false},  // "further than" the tolerance is strict
      {0, 3000, 1920, 1080, 0.03, false},
      {4000, -1, 1920, 1080, 0.03, false},
      {4000, 3000, 1920, 1080, nan, false},
      {1920, 1080, 1920, 1080, -0.5, true},
      // A canvas with no positive aspect has no shape to keep: any photo differs from it.
      {1920, 1080, 0, 1080, 0.03, true},
      {1920, 1080, -1920, 1080, 0.03, true},
      {huge, 1, huge, 1, 0.03, false},
      {1, huge, huge, 1, 0.03, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iw << " × " << c.ih << " on " << c.cw << " × " << c.ch
                                    << " at " << c.tolerance);
    EXPECT_EQ(SequencePreset::aspectDiffers(c.iw, c.ih, c.cw, c.ch, c.tolerance), c.want);
  }
}

}  // namespace sequence_preset_test
}  // namespace quorvale
