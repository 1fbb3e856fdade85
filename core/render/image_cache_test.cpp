#include "core/render/image_cache.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace image_cache_test {

using namespace std::chrono_literals;
using Result = ImageCache::Result;

constexpr std::int64_t MiB = ImageCache::mebibyte;

// A decoded picture one pixel high whose width stands for its bucket (a full-size photo is 1000
// wide), tagged in its first byte so a test can tell which decode made it.
PixelImage picture(std::int64_t bucket, std::uint8_t tag = 0) {
  PixelImage image =
      PixelImage::allocate(static_cast<std::int32_t>(bucket == 0 ? 1000 : bucket), 1);
  image.row(0)[0] = tag;
  return image;
}

// A decode that counts its runs and makes a picture of the requested bucket.
struct CountingDecode {
  std::atomic<int> runs{0};
  ImageCache::Decode operator()() {
    return [this](const ImageKey& key) -> Result {
      ++runs;
      return picture(key.bucket);
    };
  }
};

class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

void waitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "condition never became true";
    std::this_thread::yield();
  }
}

std::int64_t widthOf(const Result& result) {
  return result ? result->width() : -1;
}

TEST(ImageCache, BudgetsFollowTheMachineMemory) {
  const std::int64_t GiB = 1024 * MiB;
  const struct {
    std::int64_t memory, want;
  } cases[] = {{2 * GiB, 256 * MiB},    {1 * GiB, 256 * MiB}, {4 * GiB, 512 * MiB},
               {6 * GiB, 768 * MiB},    {8 * GiB, 1 * GiB},   {32 * GiB, 1 * GiB},
               {0, 256 * MiB},          {-1, 256 * MiB},      {int64Max, 1 * GiB},
               {6 * GiB + 7, 768 * MiB}};
  for (const auto& c : cases) EXPECT_EQ(ImageCache::defaultBudget(c.memory), c.want) << c.memory;
  const std::int64_t here = ImageCache::defaultBudget();
  EXPECT_GE(here, 256 * MiB);
  EXPECT_LE(here, 1 * GiB);

  EXPECT_EQ(ImageCache::exportBudget, 268435456);
  EXPECT_EQ(ImageCache::thumbnailBudget, 48 * MiB);
  EXPECT_EQ(ImageCache(-5).budgetBytes(), 0);
  const ImageCache fresh(100);
  EXPECT_EQ(fresh.budgetBytes(), 100);
  EXPECT_EQ(fresh.usedBytes(), 0);
  EXPECT_EQ(fresh.count(), 0);
  EXPECT_EQ(fresh.decodeCount(), 0);
}

TEST(ImageCache, ServesTheSmallestCachedBucketThatIsLargeEnough) {
  ImageCache cache(64 * MiB);
  CountingDecode decode;
  cache.store(picture(800), {"/p/a.jpg", 800});

  EXPECT_EQ(widthOf(cache.image({"/p/a.jpg", 400}, decode())), 800);  // a larger bucket serves
  EXPECT_EQ(decode.runs, 0);
  EXPECT_EQ(widthOf(cache.image({"/p/a.jpg", 0}, decode())), 1000);  // only full size serves 0
  EXPECT_EQ(decode.runs, 1);
  EXPECT_EQ(widthOf(cache.image({"/p/a.jpg", 400}, decode())), 800);   // not the full-size image
  EXPECT_EQ(widthOf(cache.image({"/p/a.jpg", 900}, decode())), 1000);  // full size serves all
  EXPECT_EQ(decode.runs, 1);
  EXPECT_EQ(cache.count(), 2);

  // Another path shares nothing; a smaller bucket is not enough.
  EXPECT_EQ(widthOf(cache.image({"/p/b.jpg", 400}, decode())), 400);
  EXPECT_EQ(widthOf(cache.image({"/p/b.jpg", 401}, decode())), 401);
  EXPECT_EQ(decode.runs, 3);
  EXPECT_EQ(cache.decodeCount(), 3);

  // Cached images are shared, not copied.
  const Result once = cache.image({"/p/b.jpg", 401}, decode());
  const Result twice = cache.image({"/p/b.jpg", 300}, decode());
  ASSERT_TRUE(once && twice);
  EXPECT_EQ(twice->width(), 400);
  EXPECT_EQ(once->data(), cache.image({"/p/b.jpg", 401}, decode())->data());

  // A negative bucket is a full-size request, as the decode takes it.
  EXPECT_EQ(widthOf(cache.image({"/p/a.jpg", -7}, decode())), 1000);
  EXPECT_EQ(decode.runs, 3);
}

TEST(ImageCache, EvictsTheLeastRecentlyUsedEntry) {
  // Room for two of three equally costly pictures.
  const std::int64_t budget = ImageCache::cost(picture(100)) * 2;
  for (bool useFirst : {false, true}) {
    SCOPED_TRACE(useFirst ? "first used again" : "no use in between");
    ImageCache cache(budget);
    CountingDecode decode;
    cache.store(picture(100), {"/1.jpg", 100});
    cache.store(picture(100), {"/2.jpg", 100});
    if (useFirst) (void)cache.image({"/1.jpg", 100}, decode());
    cache.store(picture(100), {"/3.jpg", 100});
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.usedBytes(), budget);

    const std::string evicted = useFirst ? "/2.jpg" : "/1.jpg";
    const std::string kept = useFirst ? "/1.jpg" : "/2.jpg";
    (void)cache.image({kept, 100}, decode());
    (void)cache.image({"/3.jpg", 100}, decode());
    EXPECT_EQ(decode.runs, 0);
    (void)cache.image({evicted, 100}, decode());
    EXPECT_EQ(decode.runs, 1);
  }
}

TEST(ImageCache, OversizedImagesAreServedButNotKept) {
  ImageCache cache(ImageCache::cost(picture(500)));
  CountingDecode decode;
  cache.store(picture(200), {"/small.jpg", 200});
  EXPECT_EQ(widthOf(cache.image({"/big.jpg", 501}, decode())), 501);
  // Nothing was evicted to make room for an image that could never fit.
  EXPECT_EQ(cache.count(), 1);
  EXPECT_EQ(widthOf(cache.image({"/big.jpg", 501}, decode())), 501);
  EXPECT_EQ(decode.runs, 2);
  // One that fits the whole budget evicts the rest.
  EXPECT_EQ(widthOf(cache.image({"/big.jpg", 500}, decode())), 500);
  EXPECT_EQ(cache.count(), 1);
  EXPECT_EQ(cache.usedBytes(), cache.budgetBytes());

  ImageCache none(0);
  EXPECT_EQ(widthOf(none.image({"/a.jpg", 10}, decode())), 10);
  none.store(picture(1), {"/a.jpg", 1});
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(none.usedBytes(), 0);
  // An empty picture costs nothing and fits any budget.
  none.store(PixelImage(), {"/empty.jpg", 0});
  EXPECT_EQ(none.count(), 1);
}

TEST(ImageCache, AFailedDecodeLeavesNothingBehind) {
  const ImageCache::Decode failures[] = {
      [](const ImageKey& key) -> Result {
        return std::unexpected(LoadError::cannotOpen(key.path));
      },
      // A decode that throws, or none at all, fails the same way instead of leaving a request
      // waiting for ever.
      [](const ImageKey&) -> Result { throw std::runtime_error("boom"); },
      ImageCache::Decode(),
  };
  const LoadError::Kind kinds[] = {LoadError::Kind::cannotOpen, LoadError::Kind::cannotDecode,
                                   LoadError::Kind::cannotDecode};
  for (std::size_t i = 0; i < std::size(failures); ++i) {
    SCOPED_TRACE(i);
    ImageCache cache(64 * MiB);
    for (std::int64_t attempt = 1; attempt <= 2; ++attempt) {
      const Result result = cache.image({"/gone.jpg", 300}, failures[i]);
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), (LoadError{kinds[i], "/gone.jpg"}));
      EXPECT_EQ(cache.decodeCount(), attempt);  // decoded again: no record of the failure
      EXPECT_EQ(cache.count(), 0);
    }
    CountingDecode decode;
    EXPECT_EQ(widthOf(cache.image({"/gone.jpg", 300}, decode())), 300);
    EXPECT_EQ(cache.count(), 1);
  }
}

TEST(ImageCache, StoringAndRemovingKeepTheFiguresRight) {
  ImageCache cache(64 * MiB);
  const std::int64_t c100 = ImageCache::cost(picture(100));
  EXPECT_EQ(c100, 400);
  cache.store(picture(100, 1), {"/a.jpg", 100});
  cache.store(picture(100, 2), {"/a.jpg", 100});  // replaces, is not counted twice
  cache.store(picture(200), {"/a.jpg", 200});
  cache.store(picture(0), {"/a.jpg", 0});
  cache.store(picture(100), {"/b.jpg", 100});
  EXPECT_EQ(cache.count(), 4);
  EXPECT_EQ(cache.usedBytes(), c100 * 2 + 800 + 4000);
  CountingDecode decode;
  EXPECT_EQ(cache.image({"/a.jpg", 100}, decode())->pixel(0, 0)[0], 2);

  cache.remove({"/a.jpg", 100});
  cache.remove({"/a.jpg", 100});  // nothing left to remove
  cache.remove({"/nowhere.jpg", 5});
  EXPECT_EQ(cache.count(), 3);
  EXPECT_EQ(widthOf(cache.image({"/a.jpg", 100}, decode())), 200);  // the next bucket up

  cache.removeImages("/a.jpg");
  EXPECT_EQ(cache.count(), 1);
  EXPECT_EQ(cache.usedBytes(), c100);
  EXPECT_EQ(widthOf(cache.image({"/a.jpg", 100}, decode())), 100);  // decoded again
  EXPECT_EQ(decode.runs, 1);

  cache.removeAll();
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(cache.usedBytes(), 0);
  EXPECT_EQ(cache.decodeCount(), 1);
}

TEST(ImageCache, ConcurrentRequestsShareOneRunningDecode) {
  // With no budget nothing is kept, so the only way the later requests can avoid decoding is
  // by waiting for the running decode. A failure reaches them alike.
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing decode" : "decode");
    ImageCache cache(0);
    Gate gate;
    std::atomic<int> runs{0};
    const ImageCache::Decode slow = [&](const ImageKey& key) -> Result {
      ++runs;
      gate.wait();
      if (fails) return std::unexpected(LoadError::cannotDecode(key.path));
      return picture(key.bucket);
    };
    auto request = [&](std::int64_t bucket) {
      return std::async(std::launch::async, [&cache, &slow, bucket] {
        return cache.image({"/a.jpg", bucket}, slow);
      });
    };
    std::future<Result> first = request(800);
    waitUntil([&] { return cache.decodeCount() == 1; });
    std::future<Result> same = request(800);
    std::future<Result> smaller = request(400);  // 800 serves 400
    // Give the two joiners time to reach the running decode before it ends.
    std::this_thread::sleep_for(200ms);
    gate.open();

    const Result results[] = {first.get(), same.get(), smaller.get()};
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(cache.decodeCount(), 1);
    for (const Result& r : results) {
      if (fails) {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), LoadError::cannotDecode("/a.jpg"));
      } else {
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->data(), results[0]->data());  // one picture, shared
      }
    }
  }
}

TEST(ImageCache, ARequestTheRunningDecodeCannotServeDecodesOnItsOwn) {
  ImageCache cache(64 * MiB);
  Gate gate;
  const ImageCache::Decode slow = [&](const ImageKey& key) -> Result {
    gate.wait();
    return picture(key.bucket);
  };
  CountingDecode quick;
  std::future<Result> first = std::async(std::launch::async, [&] {
    return cache.image({"/a.jpg", 400}, slow);
  });
  waitUntil([&] { return cache.decodeCount() == 1; });

  // Larger buckets than the running one, and full size, do not wait for it. (Were they to
  // wait, they would not finish before the gate opens.)
  for (std::int64_t bucket : {800, 0}) {
    std::future<Result> other = std::async(std::launch::async, [&, bucket] {
      return cache.image({"/a.jpg", bucket}, quick());
    });
    const bool finished = other.wait_for(10s) == std::future_status::ready;
    if (!finished) gate.open();
    ASSERT_TRUE(finished) << bucket;
    EXPECT_EQ(widthOf(other.get()), bucket == 0 ? 1000 : bucket);
  }
  EXPECT_EQ(cache.decodeCount(), 3);

  // Emptying the cache while a decode runs: the decode still stores its picture.
  cache.removeAll();
  gate.open();
  EXPECT_EQ(widthOf(first.get()), 400);
  EXPECT_EQ(cache.count(), 1);
  EXPECT_EQ(widthOf(cache.image({"/a.jpg", 300}, quick())), 400);
  EXPECT_EQ(cache.decodeCount(), 3);
}

// A load ahead of need that is no longer wanted decodes nothing; what the cache holds, or a
// decode already running, still serves it.
TEST(ImageCache, AnUnwantedLoadDecodesNothingButTakesWhatIsThere) {
  ImageCache cache(64 * MiB);
  CountingDecode decode;
  const ImageKey key{"/a.jpg", 0};
  const auto unwanted = [] { return false; };
  EXPECT_FALSE(cache.imageIfWanted(key, decode(), unwanted).has_value());
  EXPECT_EQ(decode.runs, 0);
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(cache.decodeCount(), 0);

  const auto wanted = cache.imageIfWanted(key, decode(), [] { return true; });
  ASSERT_TRUE(wanted.has_value() && wanted->has_value());
  EXPECT_EQ(decode.runs, 1);
  const auto cached = cache.imageIfWanted(key, decode(), unwanted);
  ASSERT_TRUE(cached.has_value() && cached->has_value());
  EXPECT_EQ(decode.runs, 1);
  EXPECT_EQ(cache.decodeCount(), 1);
}

TEST(ImageCache, ManyThreadsWithEvictionAndRemovalsStayConsistent) {
  // Overlapping keys across threads, a budget that holds only a few pictures, and a thread
  // that keeps removing entries: every request gets a picture that serves it, made from its
  // own path, and no key is ever decoded twice at the same time.
  constexpr int pathCount = 6;  // the last path never decodes
  constexpr std::array<std::int64_t, 4> buckets{0, 128, 256, 512};
  const auto pathOf = [](int i) { return "/photos/" + std::to_string(i) + ".jpg"; };
  const auto slot = [&](const ImageKey& key) {
    const int path = key.path[8] - '0';
    int bucket = 0;
    while (buckets[static_cast<std::size_t>(bucket)] != key.bucket) ++bucket;
    return static_cast<std::size_t>(path * 4 + bucket);
  };

  ImageCache cache(ImageCache::cost(picture(0)) * 3);
  std::array<std::atomic<int>, pathCount * 4> running{};
  std::atomic<int> overlaps{0};
  std::atomic<int> runs{0};
  const ImageCache::Decode decode = [&](const ImageKey& key) -> Result {
    ++runs;
    std::atomic<int>& mine = running[slot(key)];
    if (mine.fetch_add(1) != 0) ++overlaps;
    std::this_thread::yield();
    mine.fetch_sub(1);
    const int path = key.path[8] - '0';
    if (path == pathCount - 1) return std::unexpected(LoadError::cannotDecode(key.path));
    return picture(key.bucket, static_cast<std::uint8_t>(path));
  };

  std::atomic<int> wrong{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937 random(t);
      for (int i = 0; i < 2000; ++i) {
        const int path = static_cast<int>(random() % pathCount);
        const std::int64_t bucket = buckets[random() % buckets.size()];
        const Result r = cache.image({pathOf(path), bucket}, decode);
        const bool good = path == pathCount - 1
                              ? !r.has_value() && r.error() == LoadError::cannotDecode(pathOf(path))
                              : r.has_value() && r->pixel(0, 0)[0] == path &&
                                    (bucket == 0 ? r->width() == 1000 : r->width() >= bucket);
        if (!good) ++wrong;
      }
    });
  }
  std::thread remover([&] {
    std::mt19937 random(99);
    while (!done) {
      switch (random() % 4) {
        case 0:
          cache.removeAll();
          break;
        case 1:
          cache.removeImages(pathOf(static_cast<int>(random() % pathCount)));
          break;
        default:
          cache.remove({pathOf(static_cast<int>(random() % pathCount)), buckets[random() % 4]});
      }
      if (cache.usedBytes() > cache.budgetBytes()) ++wrong;
      std::this_thread::yield();
    }
  });
  for (std::thread& w : workers) w.join();
  done = true;
  remover.join();

  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(cache.decodeCount(), runs);
  EXPECT_LE(cache.usedBytes(), cache.budgetBytes());
  cache.removeAll();
  EXPECT_EQ(cache.usedBytes(), 0);
  EXPECT_EQ(cache.count(), 0);
}

}  // namespace image_cache_test
}  // namespace quorvale
