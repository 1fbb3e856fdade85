#include "core/render/image_cache.hpp"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// Of the buckets in a container sorted by bucket, the best one that serves `wanted`: the
// smallest, with full size (0) counting as larger than every other bucket.
template <class SortedByBucket>
auto bestServing(const SortedByBucket& buckets, std::int64_t wanted) {
  if (wanted != 0) {
    // Buckets are never negative, so this passes over 0 to the smallest bucket ≥ wanted.
    auto it = buckets.lower_bound(wanted);
    if (it != buckets.end()) return it;
  }
  return buckets.find(0);
}

ImageCache::Result runDecode(const ImageCache::Decode& decode, const ImageKey& key) {
  if (!decode) return std::unexpected(LoadError::cannotDecode(key.path));
  // A decode that throws must still end its in-flight record, or every later request for the
  // photo would wait on a decode that never reports.
  try {
    return decode(key);
  } catch (...) {
    return std::unexpected(LoadError::cannotDecode(key.path));
  }
}

}  // namespace

std::int64_t ImageCache::defaultBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return defaultBudget(0);
  return defaultBudget(saturatingMul(pages, pageSize));
}

std::int64_t ImageCache::defaultBudget(std::int64_t physicalMemoryBytes) {
  return clamped(std::max<std::int64_t>(physicalMemoryBytes, 0) / 8, 256 * mebibyte,
                 1024 * mebibyte);
}

ImageCache::ImageCache(std::int64_t budgetBytes)
    : budgetBytes_(std::max<std::int64_t>(budgetBytes, 0)) {}

std::int64_t ImageCache::cost(const PixelImage& image) {
  return saturatingMul(saturatingMul(image.width(), image.height()), PixelImage::bytesPerPixel);
}

ImageCache::Result ImageCache::image(const ImageKey& key, const Decode& decode) {
  return *imageIfWanted(key, decode, {});
}

std::optional<ImageCache::Result> ImageCache::imageIfWanted(const ImageKey& requested,
                                                            const Decode& decode,
                                                            const std::function<bool()>& wanted) {
  ImageKey key = requested;
  key.bucket = std::max<std::int64_t>(key.bucket, 0);
  std::promise<Result> promise;
  {
    std::unique_lock lock(mutex_);
    if (std::optional<PixelImage> cached = cachedImageLocked(key)) return std::move(*cached);
    if (std::optional<std::shared_future<Result>> running = runningDecodeLocked(key)) {
      lock.unlock();
      return running->get();
    }
    if (wanted && !wanted()) return std::nullopt;
    inFlight_[key.path].emplace(key.bucket, promise.get_future().share());
    ++decodeCount_;
  }

  Result result = runDecode(decode, key);

  {
    // Storing and ending the in-flight record in one step: a request arriving in between finds
    // either the running decode or the stored image, never neither.
    std::lock_guard lock(mutex_);
    if (result) storeLocked(*result, key);
    if (auto path = inFlight_.find(key.path); path != inFlight_.end()) {
      path->second.erase(key.bucket);
      if (path->second.empty()) inFlight_.erase(path);
    }
  }
  promise.set_value(result);
  return result;
}

void ImageCache::store(const PixelImage& image, const ImageKey& key) {
  ImageKey normalized = key;
  normalized.bucket = std::max<std::int64_t>(normalized.bucket, 0);
  std::lock_guard lock(mutex_);
  storeLocked(image, normalized);
}

void ImageCache::remove(const ImageKey& key) {
  ImageKey normalized = key;
  normalized.bucket = std::max<std::int64_t>(normalized.bucket, 0);
  std::lock_guard lock(mutex_);
  removeLocked(normalized);
}

void ImageCache::removeImages(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto found = bucketsByPath_.find(path);
  if (found == bucketsByPath_.end()) return;
  const std::set<std::int64_t> buckets = found->second;  // removing edits the set
  for (std::int64_t bucket : buckets) removeLocked({path, bucket});
}

void ImageCache::removeAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  bucketsByPath_.clear();
  recency_.clear();
  usedBytes_ = 0;
}

std::int64_t ImageCache::usedBytes() const {
  std::lock_guard lock(mutex_);
  return usedBytes_;
}

std::int64_t ImageCache::count() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::int64_t>(entries_.size());
}

std::int64_t ImageCache::decodeCount() const {
  std::lock_guard lock(mutex_);
  return decodeCount_;
}

std::optional<PixelImage> ImageCache::cachedImageLocked(const ImageKey& key) {
  const auto path = bucketsByPath_.find(key.path);
  if (path == bucketsByPath_.end()) return std::nullopt;
  const auto best = bestServing(path->second, key.bucket);
  if (best == path->second.end()) return std::nullopt;
  Entry& entry = entries_.at(ImageKey{key.path, *best});
  entry.lastUse = ++clock_;
  recency_.splice(recency_.end(), recency_, entry.recency);
  return entry.image;
}

std::optional<std::shared_future<ImageCache::Result>> ImageCache::runningDecodeLocked(
    const ImageKey& key) const {
  const auto path = inFlight_.find(key.path);
  if (path == inFlight_.end()) return std::nullopt;
  const auto best = bestServing(path->second, key.bucket);
  if (best == path->second.end()) return std::nullopt;
  return best->second;
}

void ImageCache::storeLocked(const PixelImage& image, const ImageKey& key) {
  const std::int64_t bytes = cost(image);
  if (bytes > budgetBytes_) return;
  removeLocked(key);
  recency_.push_back(key);
  entries_.emplace(key, Entry{image, bytes, ++clock_, std::prev(recency_.end())});
  bucketsByPath_[key.path].insert(key.bucket);
  usedBytes_ = saturatingAdd(usedBytes_, bytes);
  // The entry just stored is the most recent, so it is the last to go; it fits on its own.
  while (usedBytes_ > budgetBytes_ && !recency_.empty()) {
    const ImageKey oldest = recency_.front();
    removeLocked(oldest);
  }
}

void ImageCache::removeLocked(const ImageKey& key) {
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return;
  usedBytes_ -= entry->second.bytes;
  recency_.erase(entry->second.recency);
  entries_.erase(entry);
  const auto path = bucketsByPath_.find(key.path);
  path->second.erase(key.bucket);
  if (path->second.empty()) bucketsByPath_.erase(path);
}

}  // namespace quorvale
