#include "core/export/movie_frame_feed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/export/export_test_support.hpp"
#include "core/model/project.hpp"

extern "C" {
#include <libavutil/frame.h>
}

namespace quorvale {
namespace movie_frame_feed_test {

using fixtures::SourceLog;

constexpr PixelSize frameSize{32, 18};

MovieFrameFeed::Plan planOf(const Project& project) {
  return {TimelineIndex(project.clips), project.sequence, project.overlay, frameSize,
          project.totalFrames()};
}

YUVConverter converter() {
  auto made = YUVConverter::make(static_cast<int>(frameSize.width),
                                 static_cast<int>(frameSize.height), AV_PIX_FMT_YUV420P);
  EXPECT_TRUE(made.has_value());
  return std::move(*made);
}

// The first luma sample of every frame the feed hands out, in the order it hands them out,
// with their indices; stops at the first failure or at the end.
struct Drained {
  std::vector<std::int64_t> indices;
  std::vector<int> luma;
  std::optional<std::string> failure;
};

Drained drain(MovieFrameFeed& feed) {
  Drained drained;
  while (auto item = feed.next({})) {
    if (!*item) {
      drained.failure = item->error();
      break;
    }
    drained.indices.push_back((*item)->index);
    drained.luma.push_back((*item)->picture->data[0][0]);
  }
  return drained;
}

// Paints each frame in its colour after a wait that makes later frames often finish before
// earlier ones, and counts how many renders ran at once.
struct Staggered {
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};

  fixtures::SyntheticFrameSource::Paint paint() {
    return [this](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
      const int now = ++running;
      int most = mostAtOnce.load();
      while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds((recipe.frame * 7919) % 5 * 700));
      PixelImage picture = fixtures::solidPicture(size, fixtures::colourOfFrame(recipe.frame));
      --running;
      return picture;
    };
  }
};

TEST(MovieFrameFeedTest, ConcurrentRendersHandOutTheSameFramesInOrder) {
  // One-frame clips (every frame rendered), then still clips (rendered once each).
  std::vector<std::int64_t> clips(40, 1);
  clips.insert(clips.end(), {12, 9});
  const Project project = fixtures::projectWithClips(clips);

  const auto run = [&](std::size_t concurrency, Staggered& staggered) {
    auto log = std::make_shared<SourceLog>();
    log->concurrency = concurrency;
    fixtures::SyntheticFrameSource source(log, staggered.paint());
    MovieFrameFeed feed(source, planOf(project), converter(), 4, {});
    Drained drained = drain(feed);
    feed.stop();
    std::sort(log->rendered.begin(), log->rendered.end());
    return std::pair{drained, log->rendered};
  };
  Staggered alone;
  Staggered together;
  const auto [sequential, renderedAlone] = run(1, alone);
  const auto [concurrent, renderedTogether] = run(3, together);

  std::vector<std::int64_t> everyFrame(static_cast<std::size_t>(project.totalFrames()));
  for (std::size_t i = 0; i < everyFrame.size(); ++i) everyFrame[i] = static_cast<std::int64_t>(i);
  EXPECT_EQ(sequential.indices, everyFrame);
  EXPECT_EQ(concurrent.indices, everyFrame);
  EXPECT_EQ(concurrent.luma, sequential.luma);
  EXPECT_FALSE(concurrent.failure.has_value());
  // Each one-frame clip once, each still clip once, either way.
  EXPECT_EQ(renderedTogether.size(), 42u);
  EXPECT_EQ(renderedTogether, renderedAlone);
  EXPECT_EQ(alone.mostAtOnce.load(), 1);
  EXPECT_GT(together.mostAtOnce.load(), 1);
}

// So that the source can let go of what only earlier frames drew: it hears of every frame
// whose picture is made once all before it are, in order, never while one of them is still
// rendering; the frames of a still clip count as made with the first.
TEST(MovieFrameFeedTest, TellsTheSourceOfTheFramesDoneAsSoonAsAllBeforeThemAre) {
  std::vector<std::int64_t> clips(30, 1);
  clips.insert(clips.end(), {12, 9});
  const Project project = fixtures::projectWithClips(clips);
  for (const std::size_t concurrency : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(concurrency);
    auto log = std::make_shared<SourceLog>();
    log->concurrency = concurrency;
    Staggered staggered;
    fixtures::SyntheticFrameSource source(log, staggered.paint());
    MovieFrameFeed feed(source, planOf(project), converter(), 4, {});
    const Drained drained = drain(feed);
    feed.stop();
    EXPECT_FALSE(drained.failure.has_value());
    const std::lock_guard lock(log->mutex);
    ASSERT_FALSE(log->doneBefore.empty());
    EXPECT_TRUE(std::is_sorted(log->doneBefore.begin(), log->doneBefore.end()));
    EXPECT_EQ(log->doneBefore.back(), project.totalFrames());
    EXPECT_FALSE(log->heardTooEarly);
  }
}

TEST(MovieFrameFeedTest, AFailedFrameEndsTheFramesAfterTheOnesBeforeIt) {
  for (const std::size_t concurrency : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(concurrency);
    auto log = std::make_shared<SourceLog>();
    log->concurrency = concurrency;
    fixtures::SyntheticFrameSource source(
        log, [](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
          if (recipe.frame == 5) return PixelImage();
          return fixtures::solidPicture(size, fixtures::colourOfFrame(recipe.frame));
        });
    MovieFrameFeed feed(source,
                        planOf(fixtures::projectWithClips(std::vector<std::int64_t>(12, 1))),
                        converter(), 4, {});
    const Drained drained = drain(feed);
    EXPECT_EQ(drained.indices, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(drained.failure, "Couldn't render frame 5.");
  }
}

TEST(MovieFrameFeedTest, StoppingWhileFramesAreRenderingEndsEveryWorker) {
  for (const std::size_t concurrency : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(concurrency);
    auto log = std::make_shared<SourceLog>();
    log->concurrency = concurrency;
    std::stop_source exportStop;
    // Slow frames, so that the stop comes while several are being rendered.
    fixtures::SyntheticFrameSource source(
        log, [](const FrameRecipe& recipe, PixelSize size, std::stop_token stop) {
          for (int i = 0; i < 50 && !stop.stop_requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return fixtures::solidPicture(size, fixtures::colourOfFrame(recipe.frame));
        });
    auto feed = std::make_unique<MovieFrameFeed>(
        source, planOf(fixtures::projectWithClips(std::vector<std::int64_t>(200, 1))), converter(),
        4, exportStop.get_token());
    ASSERT_TRUE(feed->next({}).has_value());
    exportStop.request_stop();
    // What was under way may still come out; then nothing more, and no frame waits forever.
    int after = 0;
    while (feed->next({}) && after < 10) ++after;
    EXPECT_LE(after, 8);
    feed.reset();  // joins every worker: a worker left waiting would hang the test here
    const std::lock_guard lock(log->mutex);
    EXPECT_LT(log->rendered.size(), 20u);
  }
}

}  // namespace movie_frame_feed_test
}  // namespace quorvale
