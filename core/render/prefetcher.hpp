#pragma once

// Decodes the photos of an export's coming frames in the background, a bounded number at a
// time, so that when the exporter reaches a frame its photos are already in the export's image
// cache, and takes each photo out of the cache again once the last frame that draws it has
// been rendered. It never renders and never fails: a photo that fails to decode here is decoded
// again by the renderer when its frame needs it, which then shows the offline card.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/system/processor_count.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_key.hpp"
#include "core/render/image_loader.hpp"

namespace quorvale {

// Made once per export, before its first frame; used by one thread at a time (the one that
// drives the frame loop). The loads run on worker threads of the prefetcher's own, at most
// `maxAhead` at once; they share decodes with the renderer's own requests inside the cache.
class Prefetcher {
 public:
  // A photo the export will need: the first output frame that needs it, the key the renderer
  // will ask for, and the estimated bytes of the decoded picture.
  struct Request {
    std::int64_t frame = 0;
    ImageKey key;
    std::int64_t bytes = 0;
    bool operator==(const Request&) const = default;
  };

  // How many requests may be running or done for frames not drawn yet on a machine with
  // `processors` processors: a third of that count, brought into 2...8.
  static std::int64_t maxAheadFor(std::int64_t processors);

  // Lists every photo the export of `plan` at width × height will ask for, each once, in the
  // order of the frames that first need it. Starts nothing.
  Prefetcher(const FrameRenderer& renderer, const RenderPlan& plan, std::int32_t width,
             std::int32_t height, std::int64_t processorCount = activeProcessorCount());
  Prefetcher(const Prefetcher&) = delete;
  Prefetcher& operator=(const Prefetcher&) = delete;
  // Drops the loads not started yet and waits for the running ones, which finish and keep
  // their pictures in the cache.
  ~Prefetcher();

  // The exporter is about to make `frame` (never less than the frame before): starts the loads
  // of every request for a frame up to it that has not been started, then of the requests
  // beyond it while fewer than `maxAhead` started ones are for frames not drawn yet (from
  // `finishedFrame()` on, those up to `frame` included) and their bytes stay within
  // `byteBudget` (the first one beyond `frame` is always admitted, however large). Returns
  // without waiting for any load.
  void advance(std::int64_t frame);
  // The frame loop has ended: every remembered load that has not begun decoding never will.
  void cancel();
  // Every frame before `frame` has its picture: the photos that no later frame draws leave the
  // cache, and loads of them that have not begun never will. From any thread, in any order
  // (a frame below one already given changes nothing).
  void finishedBefore(std::int64_t frame);

  const std::vector<Request>& requests() const { return requests_; }
  std::int64_t maxAhead() const { return maxAhead_; }
  std::int64_t byteBudget() const { return byteBudget_; }
  // The index in `requests()` of the first request not started yet.
  std::size_t nextRequest() const { return next_; }
  // The loads that `cancel` can still reach.
  std::size_t taskCount() const { return tasks_.size(); }
  // The frame that `finishedBefore` reached.
  std::int64_t finishedFrame() const { return finished_->load(); }

  // The most remembered loads; past it, only the newest `keptTasks` stay cancellable.
  static constexpr std::size_t maxTasks = 256;
  static constexpr std::size_t keptTasks = 64;

 private:
  class Workers;

  std::shared_ptr<ImageLoader> loader_;
  std::vector<Request> requests_;
  // The last frame that draws each path, by that frame; those before `nextRelease_` are gone.
  std::vector<std::pair<std::int64_t, std::string>> releases_;
  std::size_t nextRelease_ = 0;
  // The last frame that draws the photo of each request.
  std::vector<std::int64_t> lastFrames_;
  std::mutex releaseLock_;
  std::shared_ptr<std::atomic<std::int64_t>> finished_ =
      std::make_shared<std::atomic<std::int64_t>>(0);
  std::int64_t maxAhead_ = 2;
  std::int64_t byteBudget_ = 0;
  std::size_t next_ = 0;
  // One per started load, oldest first: a stop requested on it keeps the load from starting.
  std::vector<std::stop_source> tasks_;
  // Last: its threads are joined before anything they use goes away.
  std::unique_ptr<Workers> workers_;
};

}  // namespace quorvale
