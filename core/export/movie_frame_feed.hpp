#pragma once

// The pictures of a movie export, made on workers of their own so that rendering the next
// frames overlaps encoding the current one: frame recipes, rendering through the frame source,
// conversion to the encoder's YUV layout, a few frames queued ahead. A source that can render
// several frames at once gets that many render threads, so one frame's wait for its photo
// overlaps the next frame's compositing; the frames still come out in order. The frames of a
// still clip share one picture: a frame whose recipe has the same static key as the frame
// before it is not rendered again. As soon as every frame up to one has its picture, the
// source hears so (`FrameSource::framesDoneBefore`), so that it lets go of their photos.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/base/pixel_size.hpp"
#include "core/export/bounded_queue.hpp"
#include "core/export/frame_source.hpp"
#include "core/model/overlay_settings.hpp"
#include "core/model/sequence_settings.hpp"
#include "core/platform/av/yuv_converter.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale {

// One output frame ready for the encoder.
struct FeedFrame {
  std::int64_t index = 0;
  // Read-only from here on; shared by the frames of a still clip.
  std::shared_ptr<const AVFrame> picture;
};

class MovieFrameFeed {
 public:
  // The text of a failed frame: why it could not be made.
  using Item = std::expected<FeedFrame, std::string>;

  struct Plan {
    TimelineIndex index;
    SequenceSettings sequence;
    OverlaySettings overlay;
    PixelSize outputSize;
    std::int64_t frameCount = 0;
  };

  // Starts the workers at once; they render up to `depth` frames ahead of `next`. `source`
  // must outlive the feed. The workers stop by themselves when `stop` is requested.
  MovieFrameFeed(FrameSource& source, Plan plan, YUVConverter converter, std::size_t depth,
                 std::stop_token stop);
  MovieFrameFeed(const MovieFrameFeed&) = delete;
  MovieFrameFeed& operator=(const MovieFrameFeed&) = delete;
  // Stops the workers and waits for them.
  ~MovieFrameFeed();

  // The next frame, in order, or why it failed; none when `stop` was requested first or the
  // worker stopped.
  std::optional<Item> next(std::stop_token stop);

  // Stops the workers and waits for them; the source is no longer used afterwards.
  void stop();

 private:
  // A frame's picture, or why it failed; none when the feed stopped before it was made.
  using Picture = std::optional<std::expected<std::shared_ptr<const AVFrame>, std::string>>;
  // A frame handed out in order; its picture may still be on its way.
  struct Slot {
    std::int64_t index = 0;
    std::shared_future<Picture> picture;
  };
  struct Job {
    FrameRecipe recipe;
    std::promise<Picture> picture;
  };

  void dispatch(std::stop_token stop);
  // The picture of `frame` is made, or shared with one on its way.
  void noteMade(std::int64_t frame);
  void renderJobs(YUVConverter& converter, std::stop_token stop);
  Picture rendered(const FrameRecipe& recipe, YUVConverter& converter, std::stop_token stop);

  FrameSource& source_;
  Plan plan_;
  // Asked by `stop` and by the export's own stop; every worker watches it.
  std::stop_source stopper_;
  // One per render thread, the first also the dispatcher's when it renders itself.
  std::vector<YUVConverter> converters_;
  BoundedQueue<Slot> queue_;
  BoundedQueue<Job> jobs_;
  std::optional<std::stop_callback<std::function<void()>>> linkedStop_;
  // The frames made beyond the unbroken run from the first, and where that run ends.
  std::mutex madeLock_;
  std::set<std::int64_t> madeAhead_;
  std::int64_t madeBefore_ = 0;
  // Last: they stop and join before anything they use goes away.
  std::vector<std::jthread> renderers_;
  std::jthread worker_;
};

}  // namespace quorvale
