#include "core/export/gif_frame_pipeline.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

#include "core/base/numeric.hpp"

namespace quorvale {

std::size_t GIFFramePipeline::capacityFor(PixelSize size, std::int64_t processors) {
  // A frame on its way holds its picture (4 bytes a pixel) and then its indices (1 a pixel).
  const std::int64_t frameBytes = std::max<std::int64_t>(
      1, saturatingMul(saturatingMul(size.width, size.height), PixelImage::bytesPerPixel + 1));
  const std::int64_t fitting = byteBudget / frameBytes;
  const std::int64_t wanted = saturatingMul(std::max<std::int64_t>(processors, 1), 2);
  return static_cast<std::size_t>(std::max<std::int64_t>(2, std::min(wanted, fitting)));
}

GIFFramePipeline::GIFFramePipeline(FrameSource& source, PixelSize size, std::stop_token stop,
                                   std::int64_t processors)
    : source_(source),
      size_(size),
      capacity_(capacityFor(size, processors)),
      renderTurns_(std::max<std::size_t>(source.concurrentRenders(), 1)),
      jobs_(capacity_) {
  const std::size_t workers =
      std::min(capacity_, static_cast<std::size_t>(std::max<std::int64_t>(processors, 1)));
  linkedStop_.emplace(std::move(stop), [this] { stopper_.request_stop(); });
  try {
    for (std::size_t i = 0; i < workers; ++i)
      workers_.emplace_back([this] { work(stopper_.get_token()); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running do the work; with none there is no export.
    if (workers_.empty()) throw;
  }
}

GIFFramePipeline::~GIFFramePipeline() {
  stopper_.request_stop();
  jobs_.close();
  for (std::jthread& worker : workers_) worker.join();
}

void GIFFramePipeline::add(FrameRecipe recipe) {
  Job job{turns_++, std::move(recipe), {}};
  Slot slot{job.recipe.frame, job.made.get_future()};
  slots_.push_back(std::move(slot));
  // Never full: no more jobs than slots exist.
  (void)jobs_.push(std::move(job));
}

void GIFFramePipeline::addRepeat(std::int64_t sourceFrame) {
  slots_.push_back(Slot{sourceFrame, {}});
}

std::optional<GIFFramePipeline::Done> GIFFramePipeline::next(std::stop_token stop) {
  Slot slot = std::move(slots_.front());
  slots_.pop_front();
  if (!slot.made.valid()) return Done{slot.sourceFrame, true, std::nullopt};
  // A render in progress ends soon after a stop, but the wait need not last that long.
  while (slot.made.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (stop.stop_requested()) return std::nullopt;
  }
  if (stop.stop_requested()) return std::nullopt;
  return Done{slot.sourceFrame, false, slot.made.get()};
}

bool GIFFramePipeline::RenderTurns::begin(std::int64_t turn, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return next_ == turn && running_ < limit_; });
  if (stop.stop_requested()) return false;
  ++next_;
  ++running_;
  changed_.notify_all();
  return true;
}

void GIFFramePipeline::RenderTurns::end() {
  const std::lock_guard lock(mutex_);
  --running_;
  changed_.notify_all();
}

void GIFFramePipeline::work(std::stop_token stop) {
  pthread_setname_np(pthread_self(), "export.gif");
  GIFFrameQuantiser::keepOnThisThread();
  GIFFrameQuantiser quantiser;
  while (std::optional<Job> job = jobs_.pop(stop)) {
    try {
      job->made.set_value(made(*job, quantiser, stop));
    } catch (...) {
      // On a worker it would end the program; the writer meets it in the frame's place.
      job->made.set_exception(std::current_exception());
    }
  }
}

GIFFramePipeline::Made GIFFramePipeline::made(const Job& job, GIFFrameQuantiser& quantiser,
                                              std::stop_token stop) {
  PixelImage picture;
  {
    if (!renderTurns_.begin(job.turn, stop)) return std::nullopt;
    struct TurnEnd {
      RenderTurns& turns;
      ~TurnEnd() { turns.end(); }
    } const turnEnd{renderTurns_};
    picture = source_.render(job.recipe, size_, stop);
  }
  if (stop.stop_requested()) return std::nullopt;
  if (picture.empty() || picture.width() != size_.width || picture.height() != size_.height)
    return std::nullopt;
  return quantiser.quantise(picture);
}

}  // namespace quorvale
