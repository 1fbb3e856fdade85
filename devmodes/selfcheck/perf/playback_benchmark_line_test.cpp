/*
 * Pins the exact text of playbackBenchmarkLine with hand-built statistics, without an engine or a
 * window. One test runs a table of ordinary and edge cases; the other formats under a locale with
 * a decimal comma and then restores the previous one.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "devmodes/selfcheck/perf/playback_benchmark.hpp"

namespace quorvale::devmodes {
namespace {

app::PlaybackStats stats(std::int64_t due, std::int64_t presented, std::int64_t renders,
                         double renderSeconds) {
  app::PlaybackStats s;
  s.dueFrames = due;
  s.presentedFrames = presented;
  s.renders = renders;
  s.renderSeconds = renderSeconds;
  return s;
}

TEST(PlaybackBenchmarkLine, ReportsShareDropsAndAverageRender) {
  // In the first case 90 × 100 / 120 gives 75%, 120 − 90 gives 30 dropped, and 1.125 s over 90
  // renders gives 12.5 ms.
  const struct {
    app::PlaybackStats stats;
    std::string line;
  } cases[] = {
      {stats(120, 90, 90, 1.125),
       "Half Resolution (960×540): 120 frames due in 5 s, 90 presented (75%), 30 dropped, 12.5 ms "
       "average render"},
      // Nothing due: the share is taken against one frame.
      {stats(0, 0, 0, 0),
       "Half Resolution (960×540): 0 frames due in 5 s, 0 presented (0%), 0 "
       "dropped, 0.0 ms average render"},
      // No render finished: no average either.
      {stats(10, 10, 0, 0),
       "Half Resolution (960×540): 10 frames due in 5 s, 10 presented (100%), "
       "0 dropped, 0.0 ms average render"},
      // More presented than due: nothing dropped, never a negative count.
      {stats(10, 12, 3, 0.03),
       "Half Resolution (960×540): 10 frames due in 5 s, 12 presented "
       "(120%), 0 dropped, 10.0 ms average render"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(playbackBenchmarkLine("Half Resolution", PixelSize{960, 540}, c.stats), c.line);
}

TEST(PlaybackBenchmarkLine, KeepsItsPointUnderAGermanLocale) {
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // returns.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  const std::string line =
      playbackBenchmarkLine("Auto (Match Monitor)", PixelSize{1920, 1080}, stats(3, 2, 2, 0.0252));
  // The locale belongs to the whole process, so it is put back before the comparison.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(line,
            "Auto (Match Monitor) (1920×1080): 3 frames due in 5 s, 2 presented (67%), 1 dropped, "
            "12.6 ms average render");
}

}  // namespace
}  // namespace quorvale::devmodes
