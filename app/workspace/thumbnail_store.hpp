#pragma once

// Small pictures of the photos for every view that shows thumbnails (bin, timeline, inspector,
// relink sheet). A lookup answers at once, with a picture or nothing; nothing queues a load,
// and once pictures have arrived `generation` rises so that the views draw and ask again.
// Decoding runs on workers of the store's own, never behind renders or exports, through an
// image loader and cache of its own. The store keeps its pictures under a byte budget and
// drops the least recently used quarter when it is exceeded; when a window closes, it drops
// what only that window showed. GUI thread only.

#include <QImage>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/work/gui_relay.hpp"
#include "app/work/work_queue.hpp"
#include "core/model/media_asset.hpp"

namespace quorvale {
class ImageCache;
}

namespace quorvale::app {

class ThumbnailStore : public QObject {
  Q_OBJECT

 public:
  // The longest side asked of the loader.
  enum class Size : std::int64_t { small = 160, large = 400 };
  static std::optional<Size> sizeFromRaw(std::int64_t raw);

  struct Key {
    std::string path;
    Size size = Size::small;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  // Decodes one photo at a longest side; runs on a worker, so it may block. Nothing when the
  // photo cannot be read or decoded.
  using Load = std::function<std::optional<QImage>(const MediaAsset& asset, std::int64_t maxSide)>;

  static constexpr std::int64_t sharedBudgetBytes = 320LL << 20;
  static constexpr int maxConcurrentLoads = 6;
  static constexpr std::chrono::milliseconds burstDelay{50};

  // The process's store, made on first use and kept for the life of the process.
  static ThumbnailStore& shared();

  // A store loading through an image loader of its own, over a thumbnail-sized cache.
  explicit ThumbnailStore(std::int64_t budgetBytes, QObject* parent = nullptr);
  // A store loading through `load` (tests control the loads with it).
  ThumbnailStore(std::int64_t budgetBytes, Load load, QObject* parent = nullptr);
  // Loads still running finish on their workers; their results are dropped.
  ~ThumbnailStore() override;

  // The thumbnail if kept; for `large`, the small one stands in while the large one loads.
  // A null image when there is none yet.
  QImage image(const MediaAsset& asset, Size size);
  // Forgets the pictures and failures of these paths, so they load again when next asked.
  // A load of one of them that is already running keeps and records nothing.
  void invalidate(const std::set<std::string>& paths);
  // Forgets the pictures, failures and waiting loads of every path but `paths` (the photos the
  // windows still open show), and everything its own loader keeps decoded; a running load of
  // another path keeps and records nothing.
  void keepOnly(const std::unordered_set<std::string>& paths);

  std::int64_t generation() const { return generation_; }
  std::int64_t pendingCount() const { return pendingCount_; }

  // Inspection for tests and diagnostics.
  std::int64_t usedBytes() const { return usedBytes_; }
  // The pictures its own loader keeps decoded (none for a store given its loads).
  std::int64_t decodedBytes() const;
  std::int64_t budgetBytes() const { return budgetBytes_; }
  std::size_t keptCount() const { return images_.size(); }
  bool isKept(const Key& key) const { return images_.contains(key); }
  bool hasFailed(const Key& key) const { return failed_.contains(key); }
  // The delay of the raise of `generation` on its way, if one is.
  std::optional<std::chrono::milliseconds> scheduledBumpDelay() const;
  // The delay the latest raise was scheduled with.
  std::chrono::milliseconds lastBumpDelay() const { return lastBumpDelay_; }

 signals:
  void generationChanged();
  void pendingCountChanged();
  // A load of the photo at `path` gave no picture (its file is missing or doesn't decode).
  void loadFailed(const std::string& path);

 private:
  struct Kept {
    QImage image;
    std::int64_t stamp = 0;
    std::int64_t bytes = 0;
  };

  void request(const MediaAsset& asset, Size size);
  void pump();
  void loadFinished(const Key& key, std::optional<QImage> picture);
  void evictIfNeeded();
  // Forgets every picture, failure and waiting load of a path for which `drop` holds.
  template <typename Drop>
  void forget(const Drop& drop);
  void scheduleBump();
  void updatePendingCount();
  // Loads through a loader of its own over `cache`.
  ThumbnailStore(std::int64_t budgetBytes, std::shared_ptr<ImageCache> cache, QObject* parent);

  std::int64_t generation_ = 0;
  std::int64_t pendingCount_ = 0;
  std::unordered_map<Key, Kept, KeyHash> images_;
  std::vector<std::pair<Key, MediaAsset>> queue_;  // oldest first
  std::unordered_set<Key, KeyHash> queued_;        // waiting or running
  std::unordered_set<Key, KeyHash> stale_;         // running, begun before an invalidation
  std::unordered_set<Key, KeyHash> runningKeys_;
  std::int64_t running_ = 0;
  std::unordered_set<Key, KeyHash> failed_;
  std::int64_t clock_ = 0;
  std::int64_t usedBytes_ = 0;
  const std::int64_t budgetBytes_;
  Load load_;
  std::shared_ptr<ImageCache> decodeCache_;
  QTimer bumpTimer_;
  std::chrono::milliseconds lastBumpDelay_{0};
  WorkQueue workers_{maxConcurrentLoads};
  std::shared_ptr<GuiRelay<ThumbnailStore>> relay_ = makeGuiRelay(this);
};

}  // namespace quorvale::app
