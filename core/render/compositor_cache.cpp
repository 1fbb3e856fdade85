/*
 * Looks a picture up by key under one mutex and, on a miss, makes it outside that mutex while
 * other threads asking for the same key wait on a shared future. A key moves from `running_` to
 * `entries_` when its picture is kept, and storing is also the moment when older pictures are
 * evicted. `entries_`, `recency_` and `usedBytes_` describe the same set of pictures, so they
 * change together under the lock.
 */
#include "core/render/compositor_cache.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// Counts whole rows by stride, so 10 rows of 64 bytes cost 640. Saturating keeps an overflow from
// wrapping to a small cost.
std::int64_t costOf(const PixelImage& image) {
  return saturatingMul(static_cast<std::int64_t>(image.stride()), image.height());
}

}  // namespace

std::size_t CompositorCache::KeyHash::operator()(const Key& key) const noexcept {
  return hashValues(static_cast<int>(key.kind), key.source, key.adjust, key.width, key.height,
                    key.radius, key.dim);
}

CompositorCache::CompositorCache(std::int64_t budgetBytes)
    : budgetBytes_(std::max<std::int64_t>(budgetBytes, 0)) {}

PixelImage CompositorCache::image(const Key& key, const Make& make) {
  return cached(key, std::nullopt, make);
}

PixelImage CompositorCache::image(const Key& key, const PixelImage& photo, const Make& make) {
  return cached(key, photo.lifetime(), make);
}

// `make` must not ask for its own key: it would wait for a future that only its own return can
// fulfil.
PixelImage CompositorCache::cached(const Key& key, const Lifetime& source, const Make& make) {
  std::promise<PixelImage> promise;
  {
    std::unique_lock lock(mutex_);
    if (auto found = entries_.find(key); found != entries_.end()) {
      // Splicing moves the node without invalidating the iterator held in the entry.
      recency_.splice(recency_.end(), recency_, found->second.recency);
      return found->second.image;
    }
    if (auto running = running_.find(key); running != running_.end()) {
      std::shared_future<PixelImage> shared = running->second;
      lock.unlock();
      return shared.get();
    }
    running_.emplace(key, promise.get_future().share());
    ++madeCount_;
  }

  PixelImage made;
  try {
    if (make) made = make();
  } catch (...) {
    // Swallowing the exception lets the code below still clear `running_` and wake the waiters,
    // who get the empty picture too.
    made = {};
  }

  {
    std::lock_guard lock(mutex_);
    // Storing and leaving `running_` under one lock means a later request finds a kept picture in
    // one map or the other, with no gap in which to make it twice.
    if (!made.empty()) storeLocked(key, made, source);
    running_.erase(key);
  }
  promise.set_value(made);
  return made;
}

void CompositorCache::removeLocked(std::unordered_map<Key, Entry, KeyHash>::iterator entry) {
  usedBytes_ -= entry->second.bytes;
  // The list node goes first, as its iterator lives in the entry erased next.
  recency_.erase(entry->second.recency);
  entries_.erase(entry);
}

void CompositorCache::storeLocked(const Key& key, const PixelImage& image, const Lifetime& source) {
  const std::int64_t bytes = costOf(image);
  // Checked before any eviction, so an oversized picture pushes nothing out.
  if (bytes > budgetBytes_) return;
  if (auto existing = entries_.find(key); existing != entries_.end()) removeLocked(existing);
  // Pictures of photos that are gone (nothing can ask for them any more: the memory they hold
  // is better given back now than when the budget is reached), and the pictures of all but
  // the photos used last, leave now.
  const auto gone = [](const Entry& entry) { return entry.source && entry.source->expired(); };
  // The new key's photo takes the first place. With photos 2, 3, 1 from oldest to newest and a new
  // photo 4, the list becomes 4, 1, 3 and photo 2's pictures leave.
  std::vector<std::uint64_t> recent{key.source};
  for (auto it = recency_.rbegin(); it != recency_.rend() && recent.size() < keptPhotos; ++it)
    if (!gone(entries_.find(*it)->second) &&
        std::find(recent.begin(), recent.end(), it->source) == recent.end())
      recent.push_back(it->source);
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    const auto next = std::next(entry);
    if (gone(entry->second) ||
        std::find(recent.begin(), recent.end(), entry->first.source) == recent.end())
      removeLocked(entry);
    entry = next;
  }
  // Ends with room for the picture: once the list is empty, `usedBytes_` is 0 and `bytes` alone
  // fits.
  while (usedBytes_ + bytes > budgetBytes_ && !recency_.empty())
    removeLocked(entries_.find(recency_.front()));
  recency_.push_back(key);
  entries_[key] = Entry{image, bytes, std::prev(recency_.end()), source};
  usedBytes_ += bytes;
}

void CompositorCache::removeAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  recency_.clear();
  usedBytes_ = 0;
}

std::int64_t CompositorCache::usedBytes() const {
  std::lock_guard lock(mutex_);
  return usedBytes_;
}

std::int64_t CompositorCache::count() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::int64_t>(entries_.size());
}

std::int64_t CompositorCache::madeCount() const {
  std::lock_guard lock(mutex_);
  return madeCount_;
}

}  // namespace quorvale
