/*
 * A worker thread makes the frames in index order and pushes them into a bounded queue, while the
 * consumer takes them out with `next`. A failure travels through the same queue as an error text
 * and is the last item pushed. Stopping needs both a stop request and a closed queue before the
 * join.
 */
#include "core/render/movie_frame_feed.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <functional>
#include <utility>

#include "core/model/frame_recipe.hpp"

namespace quorvale {

namespace {

// Ownership moves from the wrapper to the shared pointer, whose deleter frees the frame with its
// last holder.
std::shared_ptr<const AVFrame> shared(ffmpeg::Frame frame) {
  return std::shared_ptr<const AVFrame>(frame.release(), ffmpeg::FrameDeleter{});
}

}  // namespace

MovieFrameFeed::MovieFrameFeed(FrameSource& source, Plan plan, YUVConverter converter,
                               std::size_t depth, std::stop_token stop)
    : source_(source), plan_(std::move(plan)), converter_(std::move(converter)), queue_(depth) {
  // Started in the body, once the queue, plan and converter that `run` uses exist.
  worker_ = std::jthread([this](std::stop_token own) { run(own); });
  // If `stop` was already requested, the callback runs right here, so the worker must exist first.
  linkedStop_.emplace(std::move(stop),
                      [stopper = worker_.get_stop_source()]() mutable { stopper.request_stop(); });
}

MovieFrameFeed::~MovieFrameFeed() {
  stop();
}

std::optional<MovieFrameFeed::Item> MovieFrameFeed::next(std::stop_token stop) {
  return queue_.pop(std::move(stop));
}

void MovieFrameFeed::stop() {
  if (!worker_.joinable()) return;
  worker_.request_stop();
  queue_.close();
  worker_.join();
}

void MovieFrameFeed::run(std::stop_token stop) {
  pthread_setname_np(pthread_self(), "export.render");
  const PixelSize size = plan_.outputSize;
  std::optional<std::int64_t> keptKey;
  std::shared_ptr<const AVFrame> kept;

  for (std::int64_t i = 0; i < plan_.frameCount && !stop.stop_requested(); ++i) {
    source_.advance(i);
    const FrameRecipe recipe = FrameRecipe::make(i, plan_.index, plan_.sequence, plan_.overlay);

    std::shared_ptr<const AVFrame> picture;
    if (recipe.staticKey && keptKey == recipe.staticKey && kept) {
      picture = kept;
    } else {
      const PixelImage image = source_.render(recipe, size, stop);
      // Checked before the empty test, so that a render cut short by a stop isn't reported as a
      // failed frame.
      if (stop.stop_requested()) break;
      if (image.empty()) {
        queue_.push(std::unexpected(fmt::format("Couldn't render frame {}.", i)), stop);
        break;
      }
      auto converted =
          converter_.convert({image.data(), image.stride(), image.width(), image.height()});
      if (!converted) {
        queue_.push(std::unexpected(std::string("Out of pixel buffers.")), stop);
        break;
      }
      picture = shared(std::move(*converted));
      // A frame without a static key clears the kept picture, so only directly consecutive frames
      // can share.
      kept = recipe.staticKey ? picture : nullptr;
      keptKey = recipe.staticKey;
    }
    if (!queue_.push(FeedFrame{i, std::move(picture)}, stop)) break;
  }
  queue_.close();
}

}  // namespace quorvale
