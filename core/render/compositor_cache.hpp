#pragma once

// The pictures the compositor derives from a photo and reuses for every frame of its clip:
// the colour-adjusted (and averaged-down) photo and the blurred background. Kept for the few
// photos used last and under a byte budget, least recently used first out.

#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/base/pixel_image.hpp"
#include "core/model/color_adjust.hpp"

namespace quorvale {

class CompositorCache {
 public:
  struct Key {
    enum class Kind : std::uint8_t { photo, blurredBackground };

    Kind kind = Kind::photo;
    std::uint64_t source = 0;  // the photo's `PixelImage::identity`
    ColorAdjust adjust{};
    // The photo's drawn size, or the canvas size of a background.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Of a blurred background.
    double radius = 0.0;
    double dim = 0.0;

    bool operator==(const Key&) const = default;
  };

  using Make = std::function<PixelImage()>;

  // The photos whose pictures are kept, those used last. A transition draws two photos, and
  // the two frames an export renders at once lie close together on the timeline, so between
  // them they draw at most three: every frame in flight finds its pictures. A clip further
  // back has its pictures made again when it is shown again.
  static constexpr std::size_t keptPhotos = 3;

  explicit CompositorCache(std::int64_t budgetBytes);
  CompositorCache(const CompositorCache&) = delete;
  CompositorCache& operator=(const CompositorCache&) = delete;

  // The picture for the key: the cached one, else the one a running `make` for the same key
  // gives, else the result of `make` (run on this thread without the lock), which is kept
  // when it fits the budget. A `make` that throws gives an empty picture, kept nowhere.
  // Safe from any number of threads.
  PixelImage image(const Key& key, const Make& make);
  // The same for a key whose `source` is `photo`: once no copy of the photo is left, no key
  // can name it again, so its pictures go at the next store.
  PixelImage image(const Key& key, const PixelImage& photo, const Make& make);

  void removeAll();

  std::int64_t budgetBytes() const { return budgetBytes_; }
  std::int64_t usedBytes() const;
  std::int64_t count() const;
  // How many pictures were made since the cache was created.
  std::int64_t madeCount() const;

 private:
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  using Lifetime = std::optional<std::weak_ptr<const std::uint8_t[]>>;
  struct Entry {
    PixelImage image;
    std::int64_t bytes = 0;
    std::list<Key>::iterator recency;
    Lifetime source;  // none when the caller did not say
  };

  PixelImage cached(const Key& key, const Lifetime& source, const Make& make);
  void storeLocked(const Key& key, const PixelImage& image, const Lifetime& source);
  void removeLocked(std::unordered_map<Key, Entry, KeyHash>::iterator entry);

  const std::int64_t budgetBytes_;
  mutable std::mutex mutex_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::unordered_map<Key, std::shared_future<PixelImage>, KeyHash> running_;
  std::list<Key> recency_;  // least recently used first
  std::int64_t usedBytes_ = 0;
  std::int64_t madeCount_ = 0;
};

}  // namespace quorvale
