#include "core/render/prefetcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/media/file_access.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace prefetcher_test {

using fixtures::ScratchFolder;
using namespace std::chrono_literals;

constexpr std::int32_t outputWidth = 160;
constexpr std::int32_t outputHeight = 90;

// A timeline under construction: photos by name, clips over them.
struct Timeline {
  std::string folder;
  std::vector<MediaAsset> assets;
  std::vector<Clip> clips;

  std::string pathOf(const std::string& name) const { return folder + "/" + name; }

  Uuid photo(const std::string& name, std::int64_t width, std::int64_t height) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = pathOf(name);
    asset.fileName = name;
    asset.pixelWidth = width;
    asset.pixelHeight = height;
    assets.push_back(asset);
    return asset.id;
  }
  Clip& clip(Uuid asset, std::int64_t frames) {
    Clip c;
    c.assetID = asset;
    c.durationFrames = frames;
    clips.push_back(c);
    return clips.back();
  }
  Project project() const {
    Project p;
    p.sequence.setSize({outputWidth, outputHeight});
    p.sequence.frameRate = FrameRate(30, 1);
    p.assets.assign(assets);
    p.clips.assign(clips);
    return p;
  }
};

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class PrefetcherTest : public ::testing::Test {
 protected:
  std::shared_ptr<FrameRenderer> rendererWithBudget(std::int64_t budget) {
    cache = std::make_shared<ImageCache>(budget);
    return std::make_shared<FrameRenderer>(std::make_shared<ImageLoader>(cache, registry));
  }

  // A timeline of `count` clips of `frames` frames, each of its own 400 × 300 JPEG.
  Timeline photoClips(int count, std::int64_t frames) {
    Timeline timeline{folder.path().string(), {}, {}};
    for (int i = 0; i < count; ++i) {
      const std::string name = "photo" + std::to_string(i) + ".jpg";
      fixtures::writeTestImage(timeline.pathOf(name), 400, 300, ".jpg");
      timeline.clip(timeline.photo(name, 400, 300), frames);
    }
    return timeline;
  }

  // Holds the decodes of the first two of three photos open, so that both workers wait in
  // them with the third queued, lets `overtake` act on the prefetcher, then lets them finish.
  void overtakeHeldLoads(const std::function<void(Prefetcher&)>& overtake, bool framesDone);

  ScratchFolder folder;
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};
  std::shared_ptr<ImageCache> cache;
};

// A 4000 × 3000 photo fitted into 160 × 90 is drawn 120 × 90: decoded at its halving 250, an
// estimate of 4000·3000·(250/4000)²·4 bytes.
constexpr std::int64_t smallBucket = 250;
constexpr std::int64_t smallBytes = 187'500;

TEST_F(PrefetcherTest, ListsEachKeyOnceAtTheFirstFrameThatNeedsIt) {
  struct Expected {
    std::int64_t frame;
    std::string photo;
    std::int64_t bucket;
    std::int64_t bytes;
  };
  struct Case {
    const char* name;
    std::function<void(Timeline&)> build;
    std::vector<Expected> expected;
  };
  const std::vector<Case> cases{
      {"one long clip is one request",
       [](Timeline& t) { t.clip(t.photo("a.jpg", 4000, 3000), 90); },
       {{0, "a.jpg", smallBucket, smallBytes}}},
      {"the same photo framed alike is one key",
       [](Timeline& t) {
         const Uuid a = t.photo("a.jpg", 4000, 3000);
         t.clip(a, 30);
         t.clip(a, 30);
       },
       {{0, "a.jpg", smallBucket, smallBytes}}},
      {"a scale that changes the bucket is a second key",
       [](Timeline& t) {
         const Uuid a = t.photo("a.jpg", 4000, 3000);
         t.clip(a, 30);
         t.clip(a, 30).transform.scale = 4.0;  // drawn 480 wide: halving 500
       },
       {{0, "a.jpg", smallBucket, smallBytes}, {30, "a.jpg", 500, 750'000}}},
      {"a transition asks for the incoming photo at its first frame",
       [](Timeline& t) {
         t.clip(t.photo("a.jpg", 4000, 3000), 30).transitionOut =
             Transition{TransitionKind::crossDissolve, 10, Direction::left};
         t.clip(t.photo("b.jpg", 4000, 3000), 30);
         t.clip(t.photo("c.jpg", 4000, 3000), 30);
       },
       {{0, "a.jpg", smallBucket, smallBytes},
        {25, "b.jpg", smallBucket, smallBytes},
        {60, "c.jpg", smallBucket, smallBytes}}},
      {"a clip without its asset gives nothing and the list goes on",
       [](Timeline& t) {
         t.clip(t.photo("a.jpg", 4000, 3000), 10);
         t.clip(Uuid::random(), 10);
         t.clip(t.photo("b.jpg", 4000, 3000), 10);
       },
       {{0, "a.jpg", smallBucket, smallBytes}, {20, "b.jpg", smallBucket, smallBytes}}},
      {"an unrecorded size asks for the output's longer side and costs nothing",
       [](Timeline& t) { t.clip(t.photo("a.jpg", 0, 0), 10); },
       {{0, "a.jpg", 256, 0}}},
      {"a photo no larger than its bucket costs its whole size",
       [](Timeline& t) { t.clip(t.photo("a.jpg", 100, 50), 10); },
       {{0, "a.jpg", 0, 100 * 50 * 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline timeline{folder.path().string(), {}, {}};
    c.build(timeline);
    const auto renderer = rendererWithBudget(ImageCache::exportBudget);
    const RenderPlan plan(timeline.project());
    const Prefetcher prefetcher(*renderer, plan, outputWidth, outputHeight);
    std::vector<Prefetcher::Request> expected;
    for (const Expected& e : c.expected)
      expected.push_back({e.frame, {timeline.pathOf(e.photo), e.bucket}, e.bytes});
    EXPECT_EQ(prefetcher.requests(), expected);
  }
}

TEST_F(PrefetcherTest, KeyOfAPathNoAssetHasIsEstimatedAsALargePhoto) {
  Timeline timeline{folder.path().string(), {}, {}};
  timeline.clip(timeline.photo("a.jpg", 0, 0), 10);
  RenderPlan plan(timeline.project());
  // The plan's table names a file the project's asset list does not hold.
  plan.assets.begin()->second.path = timeline.pathOf("elsewhere.jpg");
  const auto renderer = rendererWithBudget(ImageCache::exportBudget);
  const Prefetcher prefetcher(*renderer, plan, outputWidth, outputHeight);
  ASSERT_EQ(prefetcher.requests().size(), 1u);
  EXPECT_EQ(prefetcher.requests()[0].key.bucket, 256);
  EXPECT_EQ(prefetcher.requests()[0].bytes, 4096 * 4096 / 256 * 4);  // (256/4096)² of 4096²·4
}

TEST_F(PrefetcherTest, LimitsFollowTheMachineAndTheCache) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> processorsToAhead{
      {-1, 2}, {0, 2}, {1, 2}, {8, 2}, {9, 3}, {15, 5}, {24, 8}, {64, 8}};
  for (const auto& [processors, ahead] : processorsToAhead)
    EXPECT_EQ(Prefetcher::maxAheadFor(processors), ahead) << processors;

  Timeline timeline{folder.path().string(), {}, {}};
  const auto renderer = rendererWithBudget(ImageCache::exportBudget);
  const Prefetcher prefetcher(*renderer, RenderPlan(timeline.project()), outputWidth, outputHeight,
                              12);
  EXPECT_EQ(prefetcher.maxAhead(), 4);
  EXPECT_EQ(prefetcher.byteBudget(), 128 * ImageCache::mebibyte);
  EXPECT_TRUE(prefetcher.requests().empty());
}

TEST_F(PrefetcherTest, AdmitsRequestsAheadWithinCountAndBytes) {
  // Four clips of ten frames, each its own (missing) photo of `smallBytes`.
  Timeline timeline{folder.path().string(), {}, {}};
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    timeline.clip(timeline.photo(name, 4000, 3000), 10);
  const RenderPlan plan(timeline.project());

  // The frames drawn so far, the frame the export is about to make, and the next request.
  struct Step {
    std::int64_t drawnBefore;
    std::int64_t frame;
    std::size_t next;
  };
  struct Case {
    const char* name;
    std::int64_t processors;  // 2: two at once, 9: three
    std::int64_t cacheBudget;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases{
      {"two started for frames not drawn yet, the current one among them",
       2,
       ImageCache::exportBudget,
       {{0, 0, 2}, {0, 5, 2}, {10, 10, 3}, {30, 30, 4}}},
      {"the frames handed on but not drawn hold their places",
       2,
       ImageCache::exportBudget,
       {{0, 10, 2}, {0, 20, 3}, {20, 20, 4}}},
      {"a request larger than the budget still goes when nothing beyond the frame is started",
       2,
       1000,  // half of it is far below one photo
       {{0, 0, 2}, {0, 5, 2}, {10, 10, 3}, {20, 20, 4}}},
      {"requests the export has reached go without counting", 2, 1000, {{0, 35, 4}}},
      {"the byte budget holds back a second request beyond the frame",
       9,
       3 * smallBytes,  // room for one and a half
       {{0, 0, 2}, {10, 10, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto renderer = rendererWithBudget(c.cacheBudget);
    Prefetcher prefetcher(*renderer, plan, outputWidth, outputHeight, c.processors);
    ASSERT_EQ(prefetcher.requests().size(), 4u);
    for (const Step& step : c.steps) {
      prefetcher.finishedBefore(step.drawnBefore);
      prefetcher.advance(step.frame);
      EXPECT_EQ(prefetcher.nextRequest(), step.next)
          << "at frame " << step.frame << ", drawn before " << step.drawnBefore;
    }
    prefetcher.cancel();
    EXPECT_EQ(prefetcher.taskCount(), 0u);
  }
}

TEST_F(PrefetcherTest, KeepsAtMost256CancellableLoads) {
  for (const auto& [clips, kept] :
       std::vector<std::pair<int, std::size_t>>{{256, 256}, {257, 64}, {300, 64}}) {
    SCOPED_TRACE(clips);
    Timeline timeline{folder.path().string(), {}, {}};
    for (int i = 0; i < clips; ++i)
      timeline.clip(timeline.photo("missing" + std::to_string(i) + ".jpg", 4000, 3000), 1);
    const auto renderer = rendererWithBudget(ImageCache::exportBudget);
    Prefetcher prefetcher(*renderer, RenderPlan(timeline.project()), outputWidth, outputHeight, 2);
    prefetcher.advance(clips);  // every request reached at once
    EXPECT_EQ(prefetcher.nextRequest(), static_cast<std::size_t>(clips));
    EXPECT_EQ(prefetcher.taskCount(), kept);
  }
}

TEST_F(PrefetcherTest, AdvancingDecodesTheComingPhotosIntoTheCache) {
  const Timeline timeline = photoClips(6, 10);
  const auto renderer = rendererWithBudget(ImageCache::exportBudget);
  const RenderPlan plan(timeline.project());
  {
    Prefetcher prefetcher(*renderer, plan, outputWidth, outputHeight, 2);
    ASSERT_EQ(prefetcher.requests().size(), 6u);

    prefetcher.advance(0);  // the current photo and one ahead
    ASSERT_TRUE(eventually([&] { return cache->count() == 2; }));
    prefetcher.finishedBefore(10);  // the first clip is drawn: its photo goes, one more comes
    prefetcher.advance(10);
    ASSERT_TRUE(eventually([&] { return cache->decodeCount() == 3 && cache->count() == 2; }));
    const auto failing = [](const ImageKey& key) -> ImageCache::Result {
      return std::unexpected(LoadError::cannotDecode(key.path));
    };
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(cache->image(prefetcher.requests()[i].key, failing).has_value(), i == 1 || i == 2)
          << i;
  }
  // The renderer finds every photo of those frames where the prefetcher put it.
  const std::int64_t decodes = cache->decodeCount();
  for (const std::int64_t frame : {10, 15, 25, 29}) {
    const PixelImage picture = renderer->image(frame, plan, outputWidth, outputHeight);
    EXPECT_EQ(picture.width(), outputWidth);
  }
  EXPECT_EQ(cache->decodeCount(), decodes);
}

TEST_F(PrefetcherTest, APhotoLeavesTheCacheOnceNoFrameLeftDrawsIt) {
  Timeline timeline{folder.path().string(), {}, {}};
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    fixtures::writeTestImage(timeline.pathOf(name), 400, 300, ".jpg");
  const Uuid a = timeline.photo("a.jpg", 400, 300);
  timeline.clip(a, 10);
  timeline.clip(timeline.photo("b.jpg", 400, 300), 10);
  timeline.clip(a, 10);  // the first photo again: it stays until frame 29 is done
  timeline.clip(timeline.photo("c.jpg", 400, 300), 10);
  const auto renderer = rendererWithBudget(ImageCache::exportBudget);
  Prefetcher prefetcher(*renderer, RenderPlan(timeline.project()), outputWidth, outputHeight, 2);
  ASSERT_EQ(prefetcher.requests().size(), 3u);
  prefetcher.advance(39);
  ASSERT_TRUE(eventually([&] { return cache->count() == 3; }));

  const auto cached = [&](const char* name) {
    for (const Prefetcher::Request& request : prefetcher.requests())
      if (request.key.path == timeline.pathOf(name))
        return cache
            ->image(request.key,
                    [](const ImageKey& key) -> ImageCache::Result {
                      return std::unexpected(LoadError::cannotDecode(key.path));
                    })
            .has_value();
    return false;
  };
  struct Step {
    std::int64_t finishedBefore;
    std::vector<bool> kept;  // a, b, c
  };
  for (const Step& step : std::vector<Step>{{10, {true, true, true}},
                                            {20, {true, false, true}},
                                            {5, {true, false, true}},  // going back keeps all
                                            {30, {false, false, true}},
                                            {40, {false, false, false}}}) {
    prefetcher.finishedBefore(step.finishedBefore);
    EXPECT_EQ((std::vector<bool>{cached("a.jpg"), cached("b.jpg"), cached("c.jpg")}), step.kept)
        << "done before frame " << step.finishedBefore;
  }
  EXPECT_EQ(prefetcher.finishedFrame(), 40);
}

// Loads the workers have not begun never begin once the export is done with their photos: it
// stopped, or it rendered their frames without them.
TEST_F(PrefetcherTest, LoadsNoLongerNeededNeverStart) {
  const std::vector<std::pair<const char*, std::function<void(Prefetcher&)>>> overtakers{
      {"cancelled", [](Prefetcher& p) { p.cancel(); }},
      {"frames done", [](Prefetcher& p) { p.finishedBefore(30); }},
  };
  for (const auto& [name, overtake] : overtakers) {
    SCOPED_TRACE(name);
    overtakeHeldLoads(overtake, std::string_view(name) == "frames done");
  }
}

void PrefetcherTest::overtakeHeldLoads(const std::function<void(Prefetcher&)>& overtake,
                                       bool framesDone) {
  const Timeline timeline = photoClips(3, 10);
  const auto renderer = rendererWithBudget(ImageCache::exportBudget);
  const RenderPlan plan(timeline.project());
  auto prefetcher = std::make_unique<Prefetcher>(*renderer, plan, outputWidth, outputHeight, 2);
  const auto& requests = prefetcher->requests();
  ASSERT_EQ(requests.size(), 3u);

  // Decodes of the first two photos that the test holds open: both workers wait in them.
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  bool released = false;
  const auto heldDecode = [&](const ImageKey& key) -> ImageCache::Result {
    std::unique_lock lock(mutex);
    ++entered;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    return ImageLoader::decodePath(key.path, key.bucket, registry);
  };
  std::vector<std::future<ImageCache::Result>> held;
  for (std::size_t i = 0; i < 2; ++i)
    held.push_back(std::async(std::launch::async,
                              [&, i] { return cache->image(requests[i].key, heldDecode); }));
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered == 2; });
  }

  // Starts all three without waiting for any (both workers are stuck); the third can only
  // begin once a worker is free.
  prefetcher->advance(20);
  EXPECT_EQ(prefetcher->nextRequest(), 3u);
  overtake(*prefetcher);
  {
    const std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  for (auto& result : held) EXPECT_TRUE(result.get().has_value());
  prefetcher.reset();  // waits for the workers

  EXPECT_EQ(cache->decodeCount(), 2);  // the test's own two
  // A photo whose frames are all made may leave the cache as soon as its load lands, so only
  // an export that stopped keeps both.
  EXPECT_LE(cache->count(), 2);
  if (!framesDone) {
    EXPECT_EQ(cache->count(), 2);
  }
}

TEST_F(PrefetcherTest, DroppingThePrefetcherWithLoadsQueuedIsSafe) {
  const Timeline timeline = photoClips(4, 1);
  const auto renderer = rendererWithBudget(ImageCache::exportBudget);
  for (int round = 0; round < 20; ++round) {
    Prefetcher prefetcher(*renderer, RenderPlan(timeline.project()), outputWidth, outputHeight, 2);
    prefetcher.advance(3);
  }
  // Whatever was decoded is whole; nothing ran after its prefetcher went.
  EXPECT_LE(cache->count(), 4);
}

}  // namespace prefetcher_test
}  // namespace quorvale
