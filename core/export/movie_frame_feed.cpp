#include "core/export/movie_frame_feed.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "core/export/export_error.hpp"
#include "core/timeline/frame_recipe.hpp"

namespace quorvale {

namespace {

std::shared_ptr<const AVFrame> shared(ffmpeg::Frame frame) {
  return std::shared_ptr<const AVFrame>(frame.release(), ffmpeg::FrameDeleter{});
}

}  // namespace

MovieFrameFeed::MovieFrameFeed(FrameSource& source, Plan plan, YUVConverter converter,
                               std::size_t depth, std::stop_token stop)
    : source_(source), plan_(std::move(plan)), queue_(depth), jobs_(1) {
  const std::size_t renders = std::max<std::size_t>(source_.concurrentRenders(), 1);
  converters_.reserve(renders);
  converters_.push_back(std::move(converter));
  try {
    if (renders > 1) {
      while (converters_.size() < renders) converters_.push_back(converters_.front().sibling());
      for (YUVConverter& own : converters_)
        renderers_.emplace_back([this, &own] { renderJobs(own, stopper_.get_token()); });
    }
    worker_ = std::jthread([this] { dispatch(stopper_.get_token()); });
  } catch (...) {
    // No thread to be had: the ones already running watch the feed's own stop, not their
    // own, so they are stopped and joined here before the members they use go.
    stopper_.request_stop();
    queue_.close();
    jobs_.close();
    for (std::jthread& renderer : renderers_) renderer.join();
    throw;
  }
  linkedStop_.emplace(std::move(stop), [this] { stopper_.request_stop(); });
}

MovieFrameFeed::~MovieFrameFeed() {
  stop();
}

std::optional<MovieFrameFeed::Item> MovieFrameFeed::next(std::stop_token stop) {
  const std::optional<Slot> slot = queue_.pop(stop);
  if (!slot) return std::nullopt;
  try {
    // A render in progress ends soon after a stop, but the wait need not last that long.
    while (slot->picture.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (stop.stop_requested()) return std::nullopt;
    }
    const Picture& picture = slot->picture.get();
    if (!picture) return std::nullopt;
    if (!*picture) return Item(std::unexpected(picture->error()));
    return Item(FeedFrame{slot->index, **picture});
  } catch (const std::future_error&) {
    return std::nullopt;  // the feed stopped before the frame was made
  }
}

void MovieFrameFeed::stop() {
  if (!worker_.joinable()) return;
  stopper_.request_stop();
  queue_.close();
  jobs_.close();
  worker_.join();
  for (std::jthread& renderer : renderers_) renderer.join();
}

// Frame by frame, in order: the prefetcher is told, the recipe made, and the frame rendered
// here (one render at a time) or handed to the render threads, its place in the queue taken
// at once so the frames leave in order.
void MovieFrameFeed::dispatch(std::stop_token stop) {
  pthread_setname_np(pthread_self(), renderers_.empty() ? "export.render" : "export.feed");
  std::optional<std::int64_t> keptKey;
  std::shared_future<Picture> kept;

  for (std::int64_t i = 0; i < plan_.frameCount && !stop.stop_requested(); ++i) {
    source_.advance(i);
    FrameRecipe recipe = FrameRecipe::make(i, plan_.index, plan_.sequence, plan_.overlay);

    if (recipe.staticKey && keptKey == recipe.staticKey && kept.valid()) {
      if (!queue_.push(Slot{i, kept}, stop)) break;
      noteMade(i);
      continue;
    }
    std::promise<Picture> promise;
    const std::shared_future<Picture> picture = promise.get_future().share();
    keptKey = recipe.staticKey;
    kept = recipe.staticKey ? picture : std::shared_future<Picture>();

    if (renderers_.empty()) {
      promise.set_value(rendered(recipe, converters_.front(), stop));
      noteMade(i);
      const Picture& made = picture.get();
      // Stopped: nothing more is handed out. Failed: the failure is the last frame.
      if (!made || !queue_.push(Slot{i, picture}, stop) || !*made) break;
      continue;
    }
    if (!queue_.push(Slot{i, picture}, stop)) break;
    if (!jobs_.push(Job{std::move(recipe), std::move(promise)}, stop)) break;
  }
  queue_.close();
  jobs_.close();
}

void MovieFrameFeed::renderJobs(YUVConverter& converter, std::stop_token stop) {
  pthread_setname_np(pthread_self(), "export.render");
  while (std::optional<Job> job = jobs_.pop(stop)) {
    job->picture.set_value(rendered(job->recipe, converter, stop));
    noteMade(job->recipe.frame);
  }
}

void MovieFrameFeed::noteMade(std::int64_t frame) {
  const std::lock_guard lock(madeLock_);
  if (frame != madeBefore_) {
    madeAhead_.insert(frame);
    return;
  }
  ++madeBefore_;
  while (!madeAhead_.empty() && *madeAhead_.begin() == madeBefore_) {
    madeAhead_.erase(madeAhead_.begin());
    ++madeBefore_;
  }
  // Told under the lock, so that the source hears the frames in order.
  source_.framesDoneBefore(madeBefore_);
}

// What a render throws (no memory to be had) is that frame's failure: on a worker thread it
// would end the program.
MovieFrameFeed::Picture MovieFrameFeed::rendered(const FrameRecipe& recipe, YUVConverter& converter,
                                                 std::stop_token stop) {
  const std::string failure = fmt::format("Couldn't render frame {}.", recipe.frame);
  try {
    const PixelImage image = source_.render(recipe, plan_.outputSize, stop);
    if (stop.stop_requested()) return std::nullopt;
    if (image.empty()) return std::unexpected(failure);
    auto converted =
        converter.convert({image.data(), image.stride(), image.width(), image.height()});
    if (!converted) return std::unexpected(std::string("Out of pixel buffers."));
    return shared(std::move(*converted));
  } catch (const std::exception& e) {
    return std::unexpected(thrownDescription(e, failure));
  }
}

}  // namespace quorvale
