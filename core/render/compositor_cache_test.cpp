#include "core/render/compositor_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvale {
namespace compositor_cache_test {

using Key = CompositorCache::Key;

// A 16-pixel-wide picture costs 64 bytes a row (its stride).
PixelImage picture(std::int32_t rows) {
  return PixelImage::allocate(16, rows);
}

Key photoKey(std::uint64_t source, std::int32_t width = 100) {
  return {.kind = Key::Kind::photo, .source = source, .width = width, .height = 50};
}

TEST(CompositorCache, MakesEachPictureOnce) {
  CompositorCache cache(1 << 20);
  int made = 0;
  const auto make = [&] {
    ++made;
    return picture(2);
  };
  const PixelImage first = cache.image(photoKey(1), make);
  EXPECT_EQ(cache.image(photoKey(1), make).data(), first.data());
  EXPECT_EQ(made, 1);

  // Anything else in the key is another picture.
  Key other = photoKey(1);
  other.adjust.exposure = 1;
  cache.image(other, make);
  cache.image(photoKey(2), make);
  cache.image(photoKey(1, 200), make);
  Key background = photoKey(1);
  background.kind = Key::Kind::blurredBackground;
  cache.image(background, make);
  background.dim = 0.5;
  cache.image(background, make);
  EXPECT_EQ(made, 6);
  EXPECT_EQ(cache.madeCount(), 6);
  EXPECT_EQ(cache.count(), 6);
}

TEST(CompositorCache, EvictsTheLeastRecentlyUsedWithinItsBudget) {
  CompositorCache cache(3 * 64 * 10);  // three pictures of ten rows
  for (std::uint64_t source = 1; source <= 3; ++source)
    cache.image(photoKey(source), [] { return picture(10); });
  cache.image(photoKey(1), [] { return PixelImage(); });  // used again: now the most recent
  cache.image(photoKey(4), [] { return picture(10); });
  EXPECT_EQ(cache.count(), 3);
  EXPECT_EQ(cache.usedBytes(), 3 * 64 * 10);

  int made = 0;
  const auto make = [&] {
    ++made;
    return picture(10);
  };
  cache.image(photoKey(1), make);
  EXPECT_EQ(made, 0);
  cache.image(photoKey(2), make);  // the one evicted
  EXPECT_EQ(made, 1);

  // Too large for the whole budget: handed out, not kept.
  const PixelImage large = cache.image(photoKey(9), [] { return picture(100); });
  EXPECT_EQ(large.height(), 100);
  EXPECT_LE(cache.usedBytes(), cache.budgetBytes());
  cache.removeAll();
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(cache.usedBytes(), 0);
}

// A picture derived from a photo no copy of which is left can never be asked for again: it
// goes at the next store, however recently it was used, and pictures of live photos stay.
TEST(CompositorCache, PicturesOfPhotosThatAreGoneLeaveAtTheNextStore) {
  CompositorCache cache(1 << 20);
  const PixelImage kept = picture(1);
  std::optional<PixelImage> dropped = picture(1);
  cache.image(photoKey(kept.identity()), kept, [] { return picture(10); });
  const std::uint64_t goneIdentity = dropped->identity();
  cache.image(photoKey(goneIdentity), *dropped, [] { return picture(10); });
  cache.image(photoKey(goneIdentity, 200), *dropped, [] { return picture(10); });
  // A key whose photo the caller did not name is never taken for gone.
  cache.image(photoKey(77), [] { return picture(10); });
  EXPECT_EQ(cache.count(), 4);

  dropped.reset();
  EXPECT_EQ(cache.count(), 4);  // nothing happens by itself
  cache.image(photoKey(kept.identity(), 300), kept, [] { return picture(10); });
  EXPECT_EQ(cache.count(), 3);
  EXPECT_EQ(cache.usedBytes(), 3 * 64 * 10);
  int made = 0;
  cache.image(photoKey(kept.identity()), kept, [&] {
    ++made;
    return picture(10);
  });
  cache.image(photoKey(77), [&] {
    ++made;
    return picture(10);
  });
  EXPECT_EQ(made, 0);
}

// Only the photos used last keep their pictures, however much room the budget has: an export
// moving on from clip to clip would otherwise hold the pictures of clips long past.
TEST(CompositorCache, KeepsThePicturesOfThePhotosUsedLast) {
  CompositorCache cache(1 << 30);
  const auto background = [](std::uint64_t source) {
    Key key = photoKey(source);
    key.kind = Key::Kind::blurredBackground;
    return key;
  };
  for (std::uint64_t source = 1; source <= CompositorCache::keptPhotos; ++source) {
    cache.image(photoKey(source), [] { return picture(10); });
    cache.image(background(source), [] { return picture(10); });
  }
  cache.image(photoKey(1), [] { return PixelImage(); });  // used again: now the most recent
  const auto count = static_cast<std::int64_t>(2 * CompositorCache::keptPhotos);
  EXPECT_EQ(cache.count(), count);

  cache.image(photoKey(100), [] { return picture(10); });
  EXPECT_EQ(cache.count(), count - 1);  // both of photo 2's pictures went
  int made = 0;
  const auto make = [&] {
    ++made;
    return picture(10);
  };
  cache.image(photoKey(1), make);
  cache.image(background(1), make);
  cache.image(photoKey(CompositorCache::keptPhotos), make);
  EXPECT_EQ(made, 0);
  cache.image(background(2), make);
  EXPECT_EQ(made, 1);
}

TEST(CompositorCache, FailedMakesLeaveNothingBehind) {
  CompositorCache cache(1 << 20);
  EXPECT_TRUE(
      cache.image(photoKey(1), []() -> PixelImage { throw std::runtime_error("no"); }).empty());
  EXPECT_TRUE(cache.image(photoKey(2), [] { return PixelImage(); }).empty());
  EXPECT_TRUE(cache.image(photoKey(3), CompositorCache::Make()).empty());
  EXPECT_EQ(cache.count(), 0);
  EXPECT_FALSE(cache.image(photoKey(1), [] { return picture(1); }).empty());
}

TEST(CompositorCache, ConcurrentRequestsShareOneMake) {
  CompositorCache cache(1 << 20);
  std::atomic<int> made{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto make = [&] {
    ++made;
    released.wait();
    return picture(4);
  };
  std::vector<std::future<PixelImage>> requests;
  for (int i = 0; i < 4; ++i)
    requests.push_back(
        std::async(std::launch::async, [&] { return cache.image(photoKey(7), make); }));
  // Give every request time to arrive while the first make is held up.
  while (made.load() == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release.set_value();
  const std::uint8_t* pixels = requests[0].get().data();
  for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].get().data(), pixels);
  EXPECT_EQ(made.load(), 1);
}

}  // namespace compositor_cache_test
}  // namespace quorvale
