#pragma once

// The pictures of a movie export, made on a worker of their own so that rendering the next
// frame overlaps encoding the current one: frame recipes, rendering through the frame source,
// conversion to the encoder's YUV layout, a few frames queued ahead. The frames of a still
// clip share one picture: a frame whose recipe has the same static key as the frame before it
// is not rendered again.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "core/model/overlay_settings.hpp"
#include "core/model/pixel_size.hpp"
#include "core/model/sequence_settings.hpp"
#include "core/model/timeline_index.hpp"
#include "core/platform/yuv_converter.hpp"
#include "core/render/bounded_queue.hpp"
#include "core/render/frame_source.hpp"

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

  // Starts the worker at once; it renders up to `depth` frames ahead of `next`. `source` must
  // outlive the feed. The worker stops by itself when `stop` is requested.
  MovieFrameFeed(FrameSource& source, Plan plan, YUVConverter converter, std::size_t depth,
                 std::stop_token stop);
  MovieFrameFeed(const MovieFrameFeed&) = delete;
  MovieFrameFeed& operator=(const MovieFrameFeed&) = delete;
  // Stops the worker and waits for it.
  ~MovieFrameFeed();

  // The next frame, in order, or why it failed; none when `stop` was requested first or the
  // worker stopped.
  std::optional<Item> next(std::stop_token stop);

  // Stops the worker and waits for it; the source is no longer used afterwards.
  void stop();

 private:
  void run(std::stop_token stop);

  FrameSource& source_;
  Plan plan_;
  YUVConverter converter_;
  BoundedQueue<Item> queue_;
  std::optional<std::stop_callback<std::function<void()>>> linkedStop_;
  // Last: it stops and joins before anything it uses goes away.
  std::jthread worker_;
};

}  // namespace quorvale
