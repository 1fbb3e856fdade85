#include "core/export/gif_frame_pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "core/export/export_test_support.hpp"

namespace quorvale {
namespace gif_frame_pipeline_test {

using fixtures::colourOfFrame;
using fixtures::SourceLog;
using fixtures::SyntheticFrameSource;

FrameRecipe recipeOf(std::int64_t frame) {
  FrameRecipe recipe;
  recipe.frame = frame;
  return recipe;
}

// The colour a frame's only palette entry holds.
fixtures::Colour colourIn(const GIFIndexedFrame& frame) {
  const std::uint8_t index = frame.indices.front();
  return {frame.palette[index * 3u], frame.palette[index * 3u + 1], frame.palette[index * 3u + 2]};
}

// Many workers quantise at once, yet the source never renders more pictures at a time than it
// offers, one at a time in frame order when it offers one; the frames come back in the order
// added, repeats in their places.
TEST(GIFFramePipelineTest, KeepsTheSourcesLimitAndTheFrameOrder) {
  for (const std::size_t renders : {std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
    SCOPED_TRACE(testing::Message() << renders << " renders at once");
    const auto log = std::make_shared<SourceLog>();
    log->concurrency = renders;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    SyntheticFrameSource source(log,
                                [&](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
                                  const int now = ++running;
                                  int seen = most.load();
                                  while (seen < now && !most.compare_exchange_weak(seen, now)) {
                                    // another render raised it meanwhile; `seen` holds its figure
                                    // now
                                  }
                                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                  --running;
                                  return fixtures::solidPicture(size, colourOfFrame(recipe.frame));
                                });
    GIFFramePipeline pipeline(source, {16, 8}, {}, 8);
    ASSERT_EQ(pipeline.capacity(), 16u);

    std::vector<GIFFramePipeline::Done> done;
    const auto takeOldest = [&] {
      auto next = pipeline.next({});
      ASSERT_TRUE(next.has_value());
      done.push_back(std::move(*next));
    };
    for (std::int64_t frame = 0; frame < 60; ++frame) {
      if (frame % 5 == 4)
        pipeline.addRepeat(frame);
      else
        pipeline.add(recipeOf(frame));
      while (pipeline.full()) takeOldest();
    }
    while (!pipeline.empty()) takeOldest();

    EXPECT_LE(most.load(), static_cast<int>(renders));
    if (renders == 1) {
      EXPECT_TRUE(std::is_sorted(log->rendered.begin(), log->rendered.end()));
    } else {
      EXPECT_GT(most.load(), 1);  // the renders did overlap
    }
    ASSERT_EQ(done.size(), 60u);
    for (std::int64_t frame = 0; frame < 60; ++frame) {
      const GIFFramePipeline::Done& d = done[static_cast<std::size_t>(frame)];
      EXPECT_EQ(d.sourceFrame, frame);
      EXPECT_EQ(d.repeat, frame % 5 == 4);
      if (d.repeat) continue;
      ASSERT_TRUE(d.frame.has_value()) << "frame " << frame;
      EXPECT_TRUE(fixtures::near(colourIn(*d.frame), colourOfFrame(frame), 2)) << "frame " << frame;
    }
  }
}

// A frame that can't be made comes back empty in its own place, a thrown error is met there
// too, and the frames before them are whole.
TEST(GIFFramePipelineTest, FailuresComeBackInTheirFramesPlace) {
  const auto log = std::make_shared<SourceLog>();
  SyntheticFrameSource source(log, [](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
    if (recipe.frame == 3) return PixelImage();
    if (recipe.frame == 5) throw std::bad_alloc();
    return fixtures::solidPicture(size, colourOfFrame(recipe.frame));
  });
  GIFFramePipeline pipeline(source, {8, 8}, {}, 4);
  for (std::int64_t frame = 0; frame < 7; ++frame) pipeline.add(recipeOf(frame));
  for (std::int64_t frame = 0; frame < 5; ++frame) {
    const auto done = pipeline.next({});
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->sourceFrame, frame);
    EXPECT_EQ(done->frame.has_value(), frame != 3) << "frame " << frame;
  }
  EXPECT_THROW((void)pipeline.next({}), std::bad_alloc);
  const auto after = pipeline.next({});
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->sourceFrame, 6);
  EXPECT_TRUE(after->frame.has_value());
}

// Stopping ends the wait for a frame still being rendered, the render is asked to stop with
// it, and the workers go with the pipeline.
TEST(GIFFramePipelineTest, StopEndsTheWaitAndTheRender) {
  const auto log = std::make_shared<SourceLog>();
  std::stop_source stopper;
  SyntheticFrameSource source(log, [](const FrameRecipe&, PixelSize, std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return PixelImage();
  });
  GIFFramePipeline pipeline(source, {8, 8}, stopper.get_token(), 4);
  for (std::int64_t frame = 0; frame < 4; ++frame) pipeline.add(recipeOf(frame));
  const std::jthread stopping([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stopper.request_stop();
  });
  EXPECT_FALSE(pipeline.next(stopper.get_token()).has_value());
}

}  // namespace gif_frame_pipeline_test
}  // namespace quorvale
