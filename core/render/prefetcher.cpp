#include "core/render/prefetcher.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// The side used for a key whose path no asset of the project has.
constexpr std::int64_t unknownPhotoSide = 4096;

// The decoded bytes of a photo of `width` × `height` at `bucket`: a bucket below the photo's
// longer side shrinks both sides by the same factor; full size, or a bucket the photo does
// not exceed, keeps the photo's size.
std::int64_t estimatedBytes(std::int64_t width, std::int64_t height, std::int64_t bucket) {
  const std::int64_t pixels = saturatingMul(width, height);
  const std::int64_t longer = std::max(width, height);
  if (bucket > 0 && bucket < longer) {
    const double share = static_cast<double>(bucket) / static_cast<double>(longer);
    return truncatedToInt64(static_cast<double>(pixels) * share * share * 4.0);
  }
  return saturatingMul(pixels, 4);
}

}  // namespace

// A few threads that run the started loads in the order they were started. A load whose stop
// was requested before a thread picks it up is dropped; one already running finishes.
class Prefetcher::Workers {
 public:
  Workers(std::shared_ptr<ImageLoader> loader, std::size_t limit,
          std::shared_ptr<const std::atomic<std::int64_t>> finished)
      : loader_(std::move(loader)),
        limit_(std::max<std::size_t>(limit, 1)),
        finished_(std::move(finished)) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      jobs_.clear();
    }
    for (std::jthread& thread : threads_) thread.request_stop();
    for (std::jthread& thread : threads_) thread.join();
  }

  // `lastFrame`: the last frame that draws the key's photo.
  void start(ImageKey key, std::int64_t lastFrame, std::stop_token cancelled) {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(key), lastFrame, std::move(cancelled)});
    if (jobs_.size() > idle_ && threads_.size() < limit_) {
      try {
        threads_.emplace_back([this](std::stop_token stop) { run(stop); });
      } catch (const std::system_error&) {
        // No thread to be had: the load waits for a running thread, or is left to the
        // renderer, which decodes whatever it finds missing.
      }
    }
    wake_.notify_one();
  }

 private:
  struct Job {
    ImageKey key;
    std::int64_t lastFrame = 0;
    std::stop_token cancelled;
  };

  bool finishedWith(const Job& job) const { return job.lastFrame < finished_->load(); }

  void run(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "export.prefetch");
    std::unique_lock lock(mutex_);
    while (true) {
      ++idle_;
      const bool hasWork = wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
      --idle_;
      if (!hasWork) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      // A photo whose frames were rendered meanwhile, the renderer decoded itself.
      if (job.cancelled.stop_requested() || finishedWith(job)) continue;
      lock.unlock();
      // The picture stays in the cache; a failure is the renderer's to meet again. Whether
      // its frames were drawn is asked again as the decode would start: a thread held up
      // here (a busy machine) would otherwise decode a photo the renderer already decoded,
      // drew and let go.
      try {
        loader_->prefetch(job.key, [&] { return !finishedWith(job); });
      } catch (...) {
      }
      // Its frames were rendered while it decoded, without it: nobody takes it out any more.
      if (finishedWith(job)) loader_->cache()->removeImages(job.key.path);
      lock.lock();
    }
  }

  const std::shared_ptr<ImageLoader> loader_;
  const std::size_t limit_;
  const std::shared_ptr<const std::atomic<std::int64_t>> finished_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> jobs_;
  std::size_t idle_ = 0;  // threads waiting for a job
  // Last: the threads go before the queue and the loader they use.
  std::vector<std::jthread> threads_;
};

std::int64_t Prefetcher::maxAheadFor(std::int64_t processors) {
  // Each load in flight holds a photo's file and its picture. A load for every three
  // processors keeps a 24-megapixel timelapse as fast as more would (fewer slow it down);
  // more would only hold more photos at once.
  return clamped<std::int64_t>(processors / 3, 2, 8);
}

Prefetcher::Prefetcher(const FrameRenderer& renderer, const RenderPlan& plan, std::int32_t width,
                       std::int32_t height, std::int64_t processorCount)
    : loader_(renderer.loader()), maxAhead_(maxAheadFor(processorCount)) {
  // The first asset of a path gives its recorded size.
  std::unordered_map<std::string, const MediaAsset*> assetsByPath;
  for (const MediaAsset& asset : plan.project.assets) assetsByPath.try_emplace(asset.path, &asset);

  // A photo drawn at several sizes stays until the last frame that draws it at any of them.
  std::unordered_map<std::string, std::int64_t> lastFrames;
  for (FrameRenderer::KeyUse& use : renderer.keyUses(0, plan.frameCount(), plan, width, height)) {
    const auto found = assetsByPath.find(use.key.path);
    const std::int64_t w =
        found != assetsByPath.end() ? found->second->pixelWidth.value() : unknownPhotoSide;
    const std::int64_t h =
        found != assetsByPath.end() ? found->second->pixelHeight.value() : unknownPhotoSide;
    const std::int64_t bytes = estimatedBytes(w, h, use.key.bucket);
    std::int64_t& last = lastFrames.try_emplace(use.key.path, use.lastFrame).first->second;
    last = std::max(last, use.lastFrame);
    requests_.push_back({use.frame, std::move(use.key), bytes});
  }
  for (auto& [path, last] : lastFrames) releases_.emplace_back(last, path);
  std::sort(releases_.begin(), releases_.end());
  for (Request& request : requests_) lastFrames_.push_back(lastFrames[request.key.path]);

  if (loader_) {
    byteBudget_ = loader_->cache()->budgetBytes() / 2;
    workers_ = std::make_unique<Workers>(loader_, static_cast<std::size_t>(maxAhead_), finished_);
  }
}

Prefetcher::~Prefetcher() {
  cancel();
}

void Prefetcher::advance(std::int64_t frame) {
  if (!workers_) return;

  // What is already started for frames not drawn yet. Counted from the drawing rather than from
  // `frame`: the frames between the two (handed to the drawing, waiting for their photos) hold
  // their photos as much as those ahead do. Counted from `frame`, the loads ran on whenever the
  // encoder held up the frames, until nearly twice `maxAhead` photos sat decoded at once; the
  // export is no faster for it, since those photos wait for the encoder all the same.
  const std::int64_t drawn = finished_->load();
  std::int64_t started = 0;
  std::int64_t startedBytes = 0;
  bool beyond = false;  // whether one of them is for a frame after `frame`
  for (std::size_t i = next_; i > 0 && requests_[i - 1].frame >= drawn; --i) {
    ++started;
    startedBytes = saturatingAdd(startedBytes, requests_[i - 1].bytes);
    beyond = beyond || requests_[i - 1].frame > frame;
  }

  for (; next_ < requests_.size(); ++next_) {
    const Request& request = requests_[next_];
    const std::int64_t withThis = saturatingAdd(startedBytes, request.bytes);
    if (request.frame > frame) {
      if (started >= maxAhead_) break;
      if (beyond && withThis > byteBudget_) break;
      beyond = true;
    }
    if (request.frame >= drawn) {
      ++started;
      startedBytes = withThis;
    }
    std::stop_source handle;
    workers_->start(request.key, lastFrames_[next_], handle.get_token());
    tasks_.push_back(std::move(handle));
  }

  // The oldest loads have long begun or ended; only the newest stay cancellable.
  if (tasks_.size() > maxTasks)
    tasks_.erase(tasks_.begin(), tasks_.end() - static_cast<std::ptrdiff_t>(keptTasks));
}

void Prefetcher::cancel() {
  for (std::stop_source& task : tasks_) task.request_stop();
  tasks_.clear();
}

void Prefetcher::finishedBefore(std::int64_t frame) {
  const std::lock_guard lock(releaseLock_);
  if (frame <= finished_->load()) return;
  finished_->store(frame);
  if (!loader_) return;
  for (; nextRelease_ < releases_.size() && releases_[nextRelease_].first < frame; ++nextRelease_)
    loader_->cache()->removeImages(releases_[nextRelease_].second);
}

}  // namespace quorvale
