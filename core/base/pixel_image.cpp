#include "core/base/pixel_image.hpp"

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvale {

namespace {

std::atomic<std::uint64_t> lastIdentity{0};
// The bytes of every picture's pixels that some picture still holds.
std::atomic<std::int64_t> bytesHeld{0};

// Pictures from this size up get pages of their own straight from the system, so that their
// memory goes back once they are dropped. The general allocator would keep them in its
// per-thread pools once it has raised its own threshold for direct mappings (it does, up to
// 32 MiB, as such blocks come and go): pictures made on one thread and dropped on another pile
// up there, and an export's footprint grows far past what it holds at any time.
constexpr std::size_t directlyMappedBytes = std::size_t{1} << 20;
// Dropped mappings kept for the next picture of the same size (the frames of an export all
// have one size), so that every frame does not fault in fresh pages; the oldest go first.
// A timelapse export drops a frame-sized canvas per frame, under 9 MiB at 1080p (its photos,
// made for their rows, neither take nor leave pages here): room for a few keeps them in use,
// and more would only sit in memory (every kept page counts towards the export's peak).
// `releaseKeptMemory` empties it once a burst of pictures is over.
constexpr std::size_t keptMappingBytes = std::size_t{32} << 20;

// Pages straight from the system, zeroed, each in memory once first written; none when the
// system has none to give.
std::uint8_t* freshPages(std::size_t bytes) {
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapped == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(mapped);
}

class MappingPool {
 public:
  static MappingPool& shared() {
    static MappingPool* pool = new MappingPool;  // never destroyed: pictures may outlive statics
    return *pool;
  }

  std::size_t keptBytes() {
    const std::lock_guard lock(mutex_);
    return keptBytes_;
  }

  void release() {
    std::deque<Mapping> dropped;
    {
      const std::lock_guard lock(mutex_);
      dropped.swap(kept_);
      keptBytes_ = 0;
    }
    for (const Mapping& mapping : dropped) ::munmap(mapping.pixels, mapping.bytes);
  }

  std::uint8_t* take(std::size_t bytes) {
    {
      const std::lock_guard lock(mutex_);
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->bytes != bytes) continue;
        std::uint8_t* reused = it->pixels;
        keptBytes_ -= bytes;
        kept_.erase(it);
        return reused;
      }
    }
    return freshPages(bytes);
  }

  void give(std::uint8_t* pixels, std::size_t bytes) {
    std::vector<Mapping> dropped;
    {
      const std::lock_guard lock(mutex_);
      if (bytes <= keptMappingBytes) {
        kept_.push_back({pixels, bytes});
        keptBytes_ += bytes;
        pixels = nullptr;
      }
      while (keptBytes_ > keptMappingBytes) {
        dropped.push_back(kept_.front());
        keptBytes_ -= kept_.front().bytes;
        kept_.pop_front();
      }
    }
    if (pixels != nullptr) ::munmap(pixels, bytes);
    for (const Mapping& mapping : dropped) ::munmap(mapping.pixels, mapping.bytes);
  }

 private:
  struct Mapping {
    std::uint8_t* pixels = nullptr;
    std::size_t bytes = 0;
  };
  std::mutex mutex_;
  std::deque<Mapping> kept_;
  std::size_t keptBytes_ = 0;
};

// The pixel storage of `bytes`, and whether it is known to read as zeros. Kept pages are
// reused whole; fresh ones (`fresh`) are the system's zeroed pages, each resident only once
// something writes it.
std::pair<std::shared_ptr<std::uint8_t[]>, bool> pixelMemory(std::size_t bytes, bool fresh) {
  const auto counted = static_cast<std::int64_t>(bytes);
  // The address checker guards the general allocator's blocks only.
#if !defined(__SANITIZE_ADDRESS__)
  if (bytes >= directlyMappedBytes && fresh) {
    if (std::uint8_t* pixels = freshPages(bytes)) {
      bytesHeld += counted;
      // Not kept for reuse either: a picture that takes such pages would hold them whole.
      return {std::shared_ptr<std::uint8_t[]>(pixels,
                                              [bytes, counted](std::uint8_t* p) {
                                                bytesHeld -= counted;
                                                ::munmap(p, bytes);
                                              }),
              true};
    }
  }
  if (bytes >= directlyMappedBytes) {
    if (std::uint8_t* pixels = MappingPool::shared().take(bytes)) {
      bytesHeld += counted;
      return {std::shared_ptr<std::uint8_t[]>(pixels,
                                              [bytes, counted](std::uint8_t* p) {
                                                bytesHeld -= counted;
                                                MappingPool::shared().give(p, bytes);
                                              }),
              false};
    }
  }
#else
  (void)fresh;
#endif
  std::shared_ptr<std::uint8_t[]> pixels(new (std::align_val_t{64}) std::uint8_t[bytes],
                                         [counted](std::uint8_t* p) {
                                           bytesHeld -= counted;
                                           operator delete[](p, std::align_val_t{64});
                                         });
  bytesHeld += counted;
  return {std::move(pixels), false};
}

}  // namespace

PixelImage PixelImage::allocate(std::int32_t width, std::int32_t height) {
  PixelImage image = allocateUninitialized(width, height);
  if (!image.empty()) std::memset(image.pixels_.get(), 0, image.byteCount());
  return image;
}

PixelImage PixelImage::allocateUninitialized(std::int32_t width, std::int32_t height) {
  return uninitialized(width, height, false);
}

PixelImage PixelImage::allocateForRows(std::int32_t width, std::int32_t height) {
  return uninitialized(width, height, true);
}

PixelImage PixelImage::uninitialized(std::int32_t width, std::int32_t height, bool freshPages) {
  PixelImage image;
  if (width <= 0 || height <= 0) return image;
  image.width_ = width;
  image.height_ = height;
  image.identity_ = lastIdentity.fetch_add(1, std::memory_order_relaxed) + 1;
  // Rows start on 64-byte boundaries for the vectorised loops.
  image.stride_ = (static_cast<std::size_t>(width) * bytesPerPixel + 63) / 64 * 64;
  bool zeroed = false;
  std::tie(image.pixels_, zeroed) = pixelMemory(image.byteCount(), freshPages);
  // The bytes past each row's pixels are never written by anyone: keep them defined. Fresh
  // pages read as zeros already; writing there would make every page resident at once.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
  if (image.stride_ > rowBytes && !zeroed)
    for (std::int32_t y = 0; y < height; ++y)
      std::memset(image.row(y) + rowBytes, 0, image.stride_ - rowBytes);
  return image;
}

PixelImage PixelImage::duplicated() const {
  PixelImage copy = allocateUninitialized(width_, height_);
  if (!copy.empty()) std::memcpy(copy.pixels_.get(), pixels_.get(), byteCount());
  return copy;
}

std::int64_t PixelImage::heldBytes() {
  return bytesHeld.load();
}

std::int64_t PixelImage::bytesKeptForReuse() {
  return static_cast<std::int64_t>(MappingPool::shared().keptBytes());
}

void PixelImage::releaseKeptMemory() {
  MappingPool::shared().release();
}

bool operator==(const PixelImage& a, const PixelImage& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  if (a.pixels_ == b.pixels_) return true;
  const std::size_t rowBytes = static_cast<std::size_t>(a.width_) * PixelImage::bytesPerPixel;
  for (std::int32_t y = 0; y < a.height_; ++y)
    if (std::memcmp(a.row(y), b.row(y), rowBytes) != 0) return false;
  return true;
}

}  // namespace quorvale
