#pragma once

// Decoded photos kept in memory under a byte budget, so that each photo is decoded at a given
// size once. The cache decodes nothing itself: every request brings the decode to run when the
// image is neither cached nor already being decoded, and concurrent requests that one running
// decode can serve wait for it instead of starting their own.

#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "core/base/pixel_image.hpp"
#include "core/platform/images/load_error.hpp"
#include "core/render/image_key.hpp"

namespace quorvale {

// Safe to use from any number of threads at once. Decodes run on the requesting thread with no
// lock held, so a slow decode never holds up lookups of other photos. A request waits for its
// decode to end and the result is stored, however long it takes: nothing cancels a decode that
// others may be sharing. The cache must outlive every call into it; callers that hand requests
// to detached work hold it by a shared pointer.
class ImageCache {
 public:
  using Result = std::expected<PixelImage, LoadError>;
  // Decodes the photo named by the key at the key's bucket. Called at most once at a time per
  // key, without any lock of the cache held.
  using Decode = std::function<Result(const ImageKey&)>;

  static constexpr std::int64_t mebibyte = std::int64_t{1} << 20;
  // The budgets of the caches that do not depend on the machine.
  static constexpr std::int64_t exportBudget = 256 * mebibyte;
  static constexpr std::int64_t thumbnailBudget = 48 * mebibyte;

  // A window's budget: one eighth of the physical memory, at least 256 MiB and at most 1 GiB.
  static std::int64_t defaultBudget();
  // The same rule for a given amount of memory (unknown or negative memory: 256 MiB).
  static std::int64_t defaultBudget(std::int64_t physicalMemoryBytes);

  // A budget below 1 is 0: nothing is kept, but running decodes are still shared.
  explicit ImageCache(std::int64_t budgetBytes);
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The image for the key: a cached image whose bucket serves it (the smallest such, full size
  // last), else the result of a running decode that serves it, else the result of `decode`,
  // which is then stored. A failed decode leaves nothing behind: its error reaches every
  // request that waited for it and the next request decodes again. A negative bucket counts
  // as 0 (full size), as the decode takes it.
  Result image(const ImageKey& key, const Decode& decode);
  // The same for a load ahead of need: `wanted` is asked under the cache's lock before a
  // decode would start, so that a photo let go meanwhile (its frames drawn, its image removed)
  // is not decoded a second time. None when it was not wanted.
  std::optional<Result> imageIfWanted(const ImageKey& key, const Decode& decode,
                                      const std::function<bool()>& wanted);

  // Keeps an image under a key and evicts the least recently used entries until the budget
  // holds. An image costing more than the whole budget is not kept.
  void store(const PixelImage& image, const ImageKey& key);
  void remove(const ImageKey& key);
  // Every bucket of one path.
  void removeImages(const std::string& path);
  // Every entry; running decodes still store their results when they end.
  void removeAll();

  std::int64_t budgetBytes() const { return budgetBytes_; }
  std::int64_t usedBytes() const;
  std::int64_t count() const;
  // Decodes started since the cache was made.
  std::int64_t decodeCount() const;

  // What an image costs against the budget: width × height × 4 bytes.
  static std::int64_t cost(const PixelImage& image);

 private:
  struct Entry {
    PixelImage image;
    std::int64_t bytes = 0;
    std::uint64_t lastUse = 0;
    std::list<ImageKey>::iterator recency;  // its place in `recency_`
  };

  std::optional<PixelImage> cachedImageLocked(const ImageKey& key);
  std::optional<std::shared_future<Result>> runningDecodeLocked(const ImageKey& key) const;
  void storeLocked(const PixelImage& image, const ImageKey& key);
  void removeLocked(const ImageKey& key);

  const std::int64_t budgetBytes_;
  mutable std::mutex mutex_;
  std::int64_t usedBytes_ = 0;
  std::unordered_map<ImageKey, Entry> entries_;
  // The buckets cached for each path; a path is here only while it has an entry.
  std::unordered_map<std::string, std::set<std::int64_t>> bucketsByPath_;
  // Running decodes by path, then bucket.
  std::unordered_map<std::string, std::map<std::int64_t, std::shared_future<Result>>> inFlight_;
  // Keys from least to most recently stored or used; the same order as the entries' `lastUse`.
  std::list<ImageKey> recency_;
  std::uint64_t clock_ = 0;
  std::int64_t decodeCount_ = 0;
};

}  // namespace quorvale
