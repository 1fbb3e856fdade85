/*
 * A lookup that finds no picture queues a load, a worker decodes it, and the result is posted back
 * to the GUI thread, where it is kept or marked failed, the freed slot is refilled and a raise of
 * the generation is scheduled. A load's key, its path and size, counts as queued from request to
 * result, as running once a worker has it, and as stale if its path is dropped meanwhile.
 */
#include "app/workspace/thumbnail_store.hpp"

#include <algorithm>

#include "app/platform/qimage_pixels.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace quorvale::app {

namespace {

// The returned function shares ownership of the loader, so its copies in running tasks use one
// loader and keep it alive without the store.
ThumbnailStore::Load loaderLoad(std::shared_ptr<ImageCache> cache) {
  auto loader = std::make_shared<ImageLoader>(std::move(cache));
  return [loader](const MediaAsset& asset, std::int64_t maxSide) -> std::optional<QImage> {
    auto picture = loader->image(asset, maxSide);
    if (!picture || picture->empty()) return std::nullopt;
    return sharedQImage(*picture);
  };
}

}  // namespace

// Compares instead of casting, which would let through a number that is no size: 160 gives small,
// 400 large, 200 nothing.
std::optional<ThumbnailStore::Size> ThumbnailStore::sizeFromRaw(std::int64_t raw) {
  if (raw == static_cast<std::int64_t>(Size::small)) return Size::small;
  if (raw == static_cast<std::int64_t>(Size::large)) return Size::large;
  return std::nullopt;
}

std::size_t ThumbnailStore::KeyHash::operator()(const Key& key) const noexcept {
  const std::size_t path = std::hash<std::string>{}(key.path);
  const std::size_t size = std::hash<std::int64_t>{}(static_cast<std::int64_t>(key.size));
  return path ^ (size + 0x9e3779b97f4a7c15ULL + (path << 6) + (path >> 2));
}

ThumbnailStore& ThumbnailStore::shared() {
  // Never destroyed: views of any window may ask until the very end of the process.
  static auto* store = new ThumbnailStore(sharedBudgetBytes);
  return *store;
}

ThumbnailStore::ThumbnailStore(std::int64_t budgetBytes, QObject* parent)
    : ThumbnailStore(budgetBytes, std::make_shared<ImageCache>(ImageCache::thumbnailBudget),
                     parent) {}

// The loader and `decodeCache_` share one cache, so invalidate() and keepOnly() can empty what the
// loader reads from.
ThumbnailStore::ThumbnailStore(std::int64_t budgetBytes, std::shared_ptr<ImageCache> cache,
                               QObject* parent)
    : ThumbnailStore(budgetBytes, loaderLoad(cache), parent) {
  decodeCache_ = std::move(cache);
}

ThumbnailStore::ThumbnailStore(std::int64_t budgetBytes, Load load, QObject* parent)
    : QObject(parent), budgetBytes_(budgetBytes), load_(std::move(load)) {
  bumpTimer_.setSingleShot(true);
  connect(&bumpTimer_, &QTimer::timeout, this, [this] {
    ++generation_;
    emit generationChanged();
  });
}

ThumbnailStore::~ThumbnailStore() {
  // Closed before any member is destroyed, so that a load ending during the teardown can't hand
  // its result to a store half gone.
  relay_->close();
}

QImage ThumbnailStore::image(const MediaAsset& asset, Size size) {
  const Key key{asset.path, size};
  if (const auto found = images_.find(key); found != images_.end()) {
    found->second.stamp = ++clock_;
    return found->second.image;
  }
  if (size == Size::large) {
    if (const auto small = images_.find(Key{asset.path, Size::small}); small != images_.end()) {
      request(asset, Size::large);
      return small->second.image;
    }
  }
  request(asset, size);
  return {};
}

void ThumbnailStore::request(const MediaAsset& asset, Size size) {
  Key key{asset.path, size};
  // Views ask again at each draw; without this check each draw would queue the load again or retry
  // a photo that failed.
  if (failed_.contains(key) || queued_.contains(key)) return;
  queued_.insert(key);
  queue_.emplace_back(std::move(key), asset);
  updatePendingCount();
  pump();
}

void ThumbnailStore::pump() {
  while (running_ < maxConcurrentLoads && !queue_.empty()) {
    // The newest request first: what was just scrolled into view.
    auto [key, asset] = std::move(queue_.back());
    queue_.pop_back();
    ++running_;
    runningKeys_.insert(key);
    // The task holds copies of the load function and the relay, so the worker never touches the
    // store; only the inner function does, once the relay runs it.
    workers_.post([load = load_, relay = relay_, key = std::move(key), asset = std::move(asset)] {
      std::optional<QImage> picture = load(asset, static_cast<std::int64_t>(key.size));
      relay->post([key, picture = std::move(picture)](ThumbnailStore& store) mutable {
        store.loadFinished(key, std::move(picture));
      });
    });
  }
  updatePendingCount();
}

void ThumbnailStore::loadFinished(const Key& key, std::optional<QImage> picture) {
  --running_;
  queued_.erase(key);
  runningKeys_.erase(key);
  if (stale_.erase(key) > 0) {
    // Begun before its path was invalidated: it may have read the file as it was, so it
    // neither keeps a picture nor marks a failure; the next lookup loads afresh.
  } else if (picture && !picture->isNull()) {
    // Counts whole rows as stored: 160 × 107 at four bytes a pixel is 640 × 107 = 68,480 bytes.
    const std::int64_t bytes =
        static_cast<std::int64_t>(picture->bytesPerLine()) * picture->height();
    if (const auto old = images_.find(key); old != images_.end()) usedBytes_ -= old->second.bytes;
    images_[key] = Kept{std::move(*picture), ++clock_, bytes};
    usedBytes_ += bytes;
    evictIfNeeded();
  } else {
    failed_.insert(key);
    emit loadFailed(key.path);
  }
  pump();
  // Comes after pump(), which brings the pending count up to date: the delay depends on whether
  // other loads remain.
  scheduleBump();
}

void ThumbnailStore::evictIfNeeded() {
  if (usedBytes_ <= budgetBytes_) return;
  std::vector<std::pair<std::int64_t, Key>> byAge;
  byAge.reserve(images_.size());
  for (const auto& [key, kept] : images_) byAge.emplace_back(kept.stamp, key);
  std::sort(byAge.begin(), byAge.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // A single pass, even if the budget is still exceeded after it: 20 pictures lose 5, while 3 lose
  // 1, as a quarter of 3 rounds down to none.
  const std::size_t count = images_.size() < 5 ? 1 : images_.size() / 4;
  for (std::size_t i = 0; i < count && i < byAge.size(); ++i) {
    const auto found = images_.find(byAge[i].second);
    usedBytes_ -= found->second.bytes;
    images_.erase(found);
  }
}

void ThumbnailStore::scheduleBump() {
  // A raise already on its way keeps its delay, so a stream of arrivals can't keep pushing it
  // back.
  if (bumpTimer_.isActive()) return;
  // While loads stream in, one raise serves the whole burst; the last arrival shows at once.
  lastBumpDelay_ = pendingCount_ > 0 ? burstDelay : std::chrono::milliseconds{0};
  bumpTimer_.start(lastBumpDelay_);
}

std::optional<std::chrono::milliseconds> ThumbnailStore::scheduledBumpDelay() const {
  if (!bumpTimer_.isActive()) return std::nullopt;
  return bumpTimer_.intervalAsDuration();
}

template <typename Drop>
void ThumbnailStore::forget(const Drop& drop) {
  // Waiting loads are left to the caller: invalidate() keeps them, as they have yet to read the
  // file, and keepOnly() drops them itself.
  for (auto it = images_.begin(); it != images_.end();) {
    if (drop(it->first.path)) {
      usedBytes_ -= it->second.bytes;
      it = images_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(failed_, [&](const Key& key) { return drop(key.path); });
  // A running load isn't stopped; its key is marked so that loadFinished() discards the result.
  for (const Key& key : runningKeys_)
    if (drop(key.path)) stale_.insert(key);
}

void ThumbnailStore::invalidate(const std::set<std::string>& paths) {
  const auto listed = [&](const std::string& path) { return paths.contains(path); };
  forget(listed);
  // The file changed: what its loader decoded of it before is no picture of it any more.
  if (decodeCache_)
    for (const std::string& path : paths) decodeCache_->removeImages(path);
  // Raised even when no picture was dropped, so that views showing an empty place ask again.
  scheduleBump();
}

void ThumbnailStore::keepOnly(const std::unordered_set<std::string>& paths) {
  const auto unlisted = [&](const std::string& path) { return !paths.contains(path); };
  forget(unlisted);
  // Loads nobody waits for any more: the closed window's views asked for them.
  std::erase_if(queue_, [&](const auto& waiting) {
    if (!unlisted(waiting.first.path)) return false;
    // The key must leave both: left in `queued_`, it would make request() take the load for one on
    // its way, and the photo would never load again.
    queued_.erase(waiting.first);
    return true;
  });
  // Its decodes serve loads only: the pictures kept here hold their own copies.
  if (decodeCache_) decodeCache_->removeAll();
  updatePendingCount();
}

std::int64_t ThumbnailStore::decodedBytes() const {
  return decodeCache_ ? decodeCache_->usedBytes() : 0;
}

void ThumbnailStore::updatePendingCount() {
  const auto count = static_cast<std::int64_t>(queue_.size()) + running_;
  if (count == pendingCount_) return;
  pendingCount_ = count;
  emit pendingCountChanged();
}

}  // namespace quorvale::app
