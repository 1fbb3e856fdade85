#pragma once

// The frames of a GIF export, rendered and quantised on workers of their own, several frames
// at once, and handed back strictly in the order they were added. Each worker has a quantiser
// of its own; the frame source is asked for at most as many pictures at once as it can render
// (in frame order when that is one). A frame that repeats the one before it is only passed
// along, never rendered or quantised again. At most `capacity` frames are on their way at any
// time, so memory does not grow with the GIF's length.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/base/pixel_size.hpp"
#include "core/export/bounded_queue.hpp"
#include "core/export/frame_source.hpp"
#include "core/export/gif_frame_quantiser.hpp"
#include "core/platform/system/processor_count.hpp"
#include "core/timeline/frame_recipe.hpp"

namespace quorvale {

class GIFFramePipeline {
 public:
  // One frame, done.
  struct Done {
    std::int64_t sourceFrame = 0;
    // The frame shows the previous one again.
    bool repeat = false;
    // The frame as the GIF stores it; none for a repeat, or when it could not be made.
    std::optional<GIFIndexedFrame> frame;
  };

  // How many frames of `size` may be on their way at once on a machine with `processors`
  // processors: two per worker, fewer when their pictures would pass the byte budget, never
  // fewer than two.
  static std::size_t capacityFor(PixelSize size, std::int64_t processors);
  static constexpr std::int64_t byteBudget = 256LL * 1024 * 1024;

  // Starts the workers. `source` must outlive the pipeline. Its renders are asked to stop when
  // `stop` is requested or the pipeline goes.
  GIFFramePipeline(FrameSource& source, PixelSize size, std::stop_token stop,
                   std::int64_t processors = activeProcessorCount());
  GIFFramePipeline(const GIFFramePipeline&) = delete;
  GIFFramePipeline& operator=(const GIFFramePipeline&) = delete;
  // Stops the workers and waits for them; frames still on their way are dropped.
  ~GIFFramePipeline();

  // Adds a frame to render and quantise, or one that repeats the frame added before it. Call
  // only while not `full()`.
  void add(FrameRecipe recipe);
  void addRepeat(std::int64_t sourceFrame);

  bool full() const { return slots_.size() >= capacity_; }
  bool empty() const { return slots_.empty(); }
  std::size_t capacity() const { return capacity_; }
  std::size_t workerCount() const { return workers_.size(); }

  // The oldest frame once it is done; none when `stop` was requested first. Rethrows what its
  // render or quantisation threw. Call only while not `empty()`.
  std::optional<Done> next(std::stop_token stop);

 private:
  using Made = std::optional<GIFIndexedFrame>;
  struct Slot {
    std::int64_t sourceFrame = 0;
    std::future<Made> made;  // not valid for a repeat
  };
  struct Job {
    std::int64_t turn = 0;  // its place among the frames rendered
    FrameRecipe recipe;
    std::promise<Made> made;
  };
  // Lets renders begin in the order of their turns, at most `limit` at a time.
  class RenderTurns {
   public:
    explicit RenderTurns(std::size_t limit) : limit_(limit < 1 ? 1 : limit) {}
    bool begin(std::int64_t turn, std::stop_token stop);
    void end();

   private:
    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::int64_t next_ = 0;
    std::size_t running_ = 0;
  };

  void work(std::stop_token stop);
  Made made(const Job& job, GIFFrameQuantiser& quantiser, std::stop_token stop);

  FrameSource& source_;
  const PixelSize size_;
  const std::size_t capacity_;
  std::deque<Slot> slots_;
  std::int64_t turns_ = 0;
  RenderTurns renderTurns_;
  BoundedQueue<Job> jobs_;
  std::stop_source stopper_;
  std::optional<std::stop_callback<std::function<void()>>> linkedStop_;
  // Last: they stop and join before anything they use goes away.
  std::vector<std::jthread> workers_;
};

}  // namespace quorvale
