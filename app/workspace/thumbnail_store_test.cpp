/*
 * Most checks drive the store with loads that block on its workers until the test answers them, so
 * the test decides which load ends, when and with what. Results reach the store through the event
 * loop, so a test has to process events before it looks at their effect. The table of cases runs
 * each on a fresh store; the tests after it cover eviction, destruction during loads and decoding
 * of real files.
 */
#include "app/workspace/thumbnail_store.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/qt_test_support.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::app {
namespace thumbnail_store_test {

using Size = ThumbnailStore::Size;
using namespace std::chrono_literals;

// Describes a photo without needing a file, since the controlled loads read only the path. The
// height is rounded down: a side of 4000 gives 4000 × 2666.
MediaAsset asset(const std::string& path, std::int64_t side = 4000) {
  MediaAsset a;
  a.path = path;
  a.fileName = path;
  a.pixelWidth = side;
  a.pixelHeight = side * 2 / 3;
  return a;
}

// Four bytes a pixel, so a side of 160 counts as 160 × 160 × 4 = 102,400 bytes against the budget.
QImage picture(int side) {
  QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
  image.fill(Qt::white);
  return image;
}

// Loads that wait on the worker until the test answers them, so every step is the test's.
class ControlledLoads {
 public:
  ThumbnailStore::Load load() {
    // The state is captured by shared pointer, so a load still on a worker can use it whatever
    // becomes of the ControlledLoads object.
    return [state = state_](const MediaAsset& a, std::int64_t side) {
      const std::string name = a.path + "@" + std::to_string(side);
      std::unique_lock lock(state->mutex);
      state->started.push_back(name);
      state->changed.notify_all();
      // An answer given before its load starts is found here at once, so tests may answer in
      // either order.
      state->changed.wait(lock, [&] { return state->closed || state->answers.contains(name); });
      // An answer already given still counts after closing; only the unanswered loads come back
      // empty.
      if (state->closed && !state->answers.contains(name)) return std::optional<QImage>{};
      auto answer = state->answers[name];
      // Each answer serves one load: a second load of the same photo and size waits for an answer
      // of its own.
      state->answers.erase(name);
      return answer;
    };
  }
  ~ControlledLoads() { close(); }
  // Loads not answered yet return nothing, now and from now on.
  void close() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->changed.notify_all();
  }
  void answer(const std::string& path, Size size, std::optional<QImage> image) {
    std::lock_guard lock(state_->mutex);
    // The number is the side the store passes to the load, so both ends build the same name, such
    // as "/a.jpg@160". An empty image stands for a failed load.
    state_->answers[path + "@" + std::to_string(static_cast<int>(size))] = std::move(image);
    state_->changed.notify_all();
  }
  std::vector<std::string> started() {
    std::lock_guard lock(state_->mutex);
    return state_->started;
  }
  bool waitForStarts(std::size_t count) {
    std::unique_lock lock(state_->mutex);
    // Counts the starts since the beginning, not since the last call: after six starts, waiting
    // for the seventh takes 7. Gives up after five seconds, so a load that never starts fails the
    // test instead of hanging it.
    return state_->changed.wait_for(lock, 5s, [&] { return state_->started.size() >= count; });
  }

 private:
  struct State {
    std::mutex mutex;
    // Serves both directions, workers waiting for answers and the test waiting for starts, which
    // is why each change wakes all waiters.
    std::condition_variable changed;
    std::vector<std::string> started;
    std::map<std::string, std::optional<QImage>> answers;
    bool closed = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct Fixture {
  // The default budget of 1 GiB is far above what the cases load, so nothing is evicted unless a
  // test passes a smaller one.
  explicit Fixture(std::int64_t budget = 1LL << 30) : store(budget, loads.load()) {}
  // The store waits for its loads as it goes: the ones still waiting for an answer end first.
  ~Fixture() { loads.close(); }

  // Answers one load and waits until the store has taken its result.
  void finish(const std::string& path, Size size, std::optional<QImage> image) {
    // The pending count covers waiting and running loads, so it falls by one when a result is
    // taken, even if the freed slot starts another load at once: 8 becomes 7.
    const auto before = store.pendingCount();
    loads.answer(path, size, std::move(image));
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return store.pendingCount() < before; }));
  }
  void settle() {
    // Returns once no raise is scheduled, so the signal counts read afterwards include it.
    qt_test::processEventsUntil([&] { return !store.scheduledBumpDelay(); });
  }

  // The order matters: the application must exist before the store's timer and outlive it, and the
  // store is built from `loads` and destroyed before it.
  qt_test::TestApplication application;
  ControlledLoads loads;
  ThumbnailStore store;
};

std::string photoPath(int i) {
  return "/photo" + std::to_string(i) + ".jpg";
}

struct Case {
  const char* name;
  // A plain function pointer, which the lambdas of the table convert to because they capture
  // nothing.
  void (*run)(Fixture&);
};

const Case cases[] = {
    {"FirstLookupLoadsThenServes",
     [](Fixture& f) {
       QSignalSpy generation(&f.store, &ThumbnailStore::generationChanged);
       EXPECT_TRUE(f.store.image(asset("/a.jpg"), Size::small).isNull());
       EXPECT_EQ(f.store.pendingCount(), 1);
       f.finish("/a.jpg", Size::small, picture(160));
       f.settle();
       EXPECT_EQ(generation.count(), 1);
       EXPECT_EQ(f.store.image(asset("/a.jpg"), Size::small).width(), 160);
       EXPECT_EQ(f.store.pendingCount(), 0);
     }},
    {"TwoLookupsShareOneLoad",
     [](Fixture& f) {
       f.store.image(asset("/a.jpg"), Size::small);
       f.store.image(asset("/a.jpg"), Size::small);
       EXPECT_EQ(f.store.pendingCount(), 1);
       ASSERT_TRUE(f.loads.waitForStarts(1));
       f.finish("/a.jpg", Size::small, picture(160));
       EXPECT_EQ(f.loads.started().size(), 1u);
     }},
    {"SmallStandsInForLarge",
     [](Fixture& f) {
       f.store.image(asset("/a.jpg"), Size::small);
       f.finish("/a.jpg", Size::small, picture(160));
       EXPECT_EQ(f.store.image(asset("/a.jpg"), Size::large).width(), 160);
       // The second lookup gets the small picture again and finds the large one already queued, so
       // one load is pending, not two.
       EXPECT_EQ(f.store.image(asset("/a.jpg"), Size::large).width(), 160);
       EXPECT_EQ(f.store.pendingCount(), 1);
       f.finish("/a.jpg", Size::large, picture(400));
       EXPECT_EQ(f.store.image(asset("/a.jpg"), Size::large).width(), 400);
       EXPECT_EQ(f.loads.started(), (std::vector<std::string>{"/a.jpg@160", "/a.jpg@400"}));
     }},
    {"FailureStandsUntilInvalidated",
     [](Fixture& f) {
       f.store.image(asset("/bad.jpg"), Size::small);
       f.finish("/bad.jpg", Size::small, std::nullopt);
       // Asking again after a failure must not start a load, which the pending count of 0 shows.
       EXPECT_TRUE(f.store.image(asset("/bad.jpg"), Size::small).isNull());
       EXPECT_EQ(f.store.pendingCount(), 0);
       EXPECT_TRUE(f.store.hasFailed({"/bad.jpg", Size::small}));
       f.store.invalidate({"/bad.jpg"});
       EXPECT_FALSE(f.store.hasFailed({"/bad.jpg", Size::small}));
       f.store.image(asset("/bad.jpg"), Size::small);
       EXPECT_EQ(f.store.pendingCount(), 1);
       f.finish("/bad.jpg", Size::small, picture(160));
       EXPECT_EQ(f.loads.started().size(), 2u);
     }},
    {"SixRunAtOnceAndTheNewestWaitingGoesNext",
     [](Fixture& f) {
       for (int i = 0; i < 8; ++i) f.store.image(asset(photoPath(i)), Size::small);
       ASSERT_TRUE(f.loads.waitForStarts(6));
       // Gives a seventh load the chance to start wrongly before the starts are counted.
       qt_test::processPendingEvents();
       EXPECT_EQ(f.loads.started().size(), 6u);
       EXPECT_EQ(f.store.pendingCount(), 8);
       f.finish(photoPath(0), Size::small, picture(160));
       ASSERT_TRUE(f.loads.waitForStarts(7));
       // Photos 6 and 7 were waiting; the slot freed by photo 0 goes to 7, the later request.
       EXPECT_EQ(f.loads.started().back(), photoPath(7) + "@160");
     }},
    {"LastArrivalBumpsAtOnceEarlierOnesAfterTheBurstDelay",
     [](Fixture& f) {
       QSignalSpy generation(&f.store, &ThumbnailStore::generationChanged);
       f.store.image(asset("/a.jpg"), Size::small);
       f.store.image(asset("/b.jpg"), Size::small);
       ASSERT_TRUE(f.loads.waitForStarts(2));
       f.loads.answer("/a.jpg", Size::small, picture(160));
       ASSERT_TRUE(qt_test::processEventsUntil([&] { return f.store.pendingCount() == 1; }));
       // One load is still pending when the raise is scheduled, so it gets the 50 ms delay.
       EXPECT_EQ(f.store.lastBumpDelay(), ThumbnailStore::burstDelay);  // b still loads
       f.finish("/b.jpg", Size::small, picture(160));
       f.settle();
       // Either one raise served the burst, or (on a slow machine) the burst's raise came
       // before b arrived, and b, the last arrival, was shown at once by a raise of its own.
       if (generation.count() == 1)
         EXPECT_EQ(f.store.lastBumpDelay(), ThumbnailStore::burstDelay);
       else
         EXPECT_EQ(f.store.lastBumpDelay(), 0ms) << generation.count() << " raises";
       const auto raises = generation.count();
       EXPECT_LE(raises, 2);
       f.store.image(asset("/c.jpg"), Size::small);
       f.finish("/c.jpg", Size::small, picture(160));
       f.settle();
       EXPECT_EQ(f.store.lastBumpDelay(), 0ms);  // the last arrival shows at once
       EXPECT_EQ(generation.count(), raises + 1);
     }},
    {"InvalidatingNothingKeptStillBumps",
     [](Fixture& f) {
       QSignalSpy generation(&f.store, &ThumbnailStore::generationChanged);
       f.store.invalidate({"/never.jpg"});
       f.settle();
       EXPECT_EQ(generation.count(), 1);
     }},
    {"StaleLoadRecordsNothing",
     [](Fixture& f) {
       f.store.image(asset("/a.jpg"), Size::small);
       ASSERT_TRUE(f.loads.waitForStarts(1));
       f.store.invalidate({"/a.jpg"});  // the photo came back while its load ran
       // The load reports a failure, but its key was marked stale, so the photo is neither failed
       // nor kept and the next lookup queues it afresh.
       f.finish("/a.jpg", Size::small, std::nullopt);
       EXPECT_FALSE(f.store.hasFailed({"/a.jpg", Size::small}));
       EXPECT_FALSE(f.store.isKept({"/a.jpg", Size::small}));
       EXPECT_TRUE(f.store.image(asset("/a.jpg"), Size::small).isNull());
       EXPECT_EQ(f.store.pendingCount(), 1);
       f.finish("/a.jpg", Size::small, picture(160));
       EXPECT_FALSE(f.store.image(asset("/a.jpg"), Size::small).isNull());
     }},
    {"KeepingOnlySomePathsForgetsTheRestWithTheirLoads",
     [](Fixture& f) {
       f.store.image(asset("/a.jpg"), Size::small);
       f.finish("/a.jpg", Size::small, picture(160));
       f.store.image(asset("/b.jpg"), Size::small);
       f.finish("/b.jpg", Size::small, std::nullopt);
       // Photos 0 to 5 load, 6 and 7 wait.
       for (int i = 0; i < 8; ++i) f.store.image(asset(photoPath(i)), Size::small);
       // Eight starts in all: a, b and photos 0 to 5.
       ASSERT_TRUE(f.loads.waitForStarts(8));
       f.store.keepOnly({"/a.jpg", photoPath(7)});
       EXPECT_TRUE(f.store.isKept({"/a.jpg", Size::small}));
       EXPECT_FALSE(f.store.hasFailed({"/b.jpg", Size::small}));
       // Six running loads still count although five or more of their results will be discarded,
       // plus photo 7, which still waits.
       EXPECT_EQ(f.store.pendingCount(), 7);  // photo 6 waits no more
       f.finish(photoPath(0), Size::small, picture(160));
       // Photo 0 was running when its path was dropped, so its picture is discarded, yet its slot
       // is freed for photo 7.
       EXPECT_FALSE(f.store.isKept({photoPath(0), Size::small}));
       ASSERT_TRUE(f.loads.waitForStarts(9));
       EXPECT_EQ(f.loads.started().back(), photoPath(7) + "@160");
       f.finish(photoPath(7), Size::small, picture(160));
       EXPECT_TRUE(f.store.isKept({photoPath(7), Size::small}));
       // The pictures of a and photo 7: 2 × 102,400 = 204,800 bytes.
       EXPECT_EQ(f.store.usedBytes(), 2 * 160 * 160 * 4);
     }},
};

class ThumbnailStoreCase : public ::testing::TestWithParam<Case> {};

TEST_P(ThumbnailStoreCase, Behaves) {
  Fixture fixture;
  GetParam().run(fixture);
}

// Names each test after its case, so the names in the table must be unique and usable as test
// names, without spaces.
INSTANTIATE_TEST_SUITE_P(Lookups, ThumbnailStoreCase, ::testing::ValuesIn(cases),
                         [](const auto& param) { return std::string(param.param.name); });

// Eviction drops the least recently used quarter (at least one) in one pass.
TEST(ThumbnailStore, EvictsTheOldestQuarterOnce) {
  struct Row {
    int kept;
    std::size_t left;
  };
  for (const Row row : {Row{3, 2}, Row{20, 15}}) {
    SCOPED_TRACE(row.kept);
    const std::int64_t bytes = 16 * 4 * 16;  // one 16 × 16 picture
    // Room for all but half a picture, so only the last arrival exceeds it: with 3 pictures the
    // budget is 2 × 1024 + 512 = 2560 bytes against 3072 used.
    Fixture f(bytes * (row.kept - 1) + bytes / 2);
    for (int i = 0; i < row.kept; ++i) {
      f.store.image(asset(photoPath(i)), Size::small);
      // Finished one by one, so the age of the pictures follows their number and photo 0 is the
      // oldest.
      f.finish(photoPath(i), Size::small, picture(16));
    }
    EXPECT_EQ(f.store.keptCount(), row.left);
    EXPECT_FALSE(f.store.isKept({photoPath(0), Size::small}));
    EXPECT_TRUE(f.store.isKept({photoPath(row.kept - 1), Size::small}));
    EXPECT_EQ(f.store.usedBytes(), static_cast<std::int64_t>(row.left) * bytes);
  }
}

// A store destroyed while loads run: the workers finish, their results go nowhere.
TEST(ThumbnailStore, DestroyedWithLoadsInFlight) {
  qt_test::TestApplication application;
  ControlledLoads loads;
  // Declared outside the store's scope and after `loads`: the thread is joined once the store has
  // gone, but before the loads it answers.
  std::optional<std::jthread> answers;
  {
    ThumbnailStore store(1 << 20, loads.load());
    for (int i = 0; i < 3; ++i) store.image(asset(photoPath(i)), Size::small);
    ASSERT_TRUE(loads.waitForStarts(3));
    // Answered while the store goes, which waits for its loads.
    answers.emplace([&loads] {
      // Lets the store's destructor begin before the answers come.
      std::this_thread::sleep_for(50ms);
      for (int i = 0; i < 3; ++i) loads.answer(photoPath(i), Size::small, picture(16));
    });
  }
  // The condition never holds, so events run for the full 50 ms and a result wrongly sent to the
  // destroyed store would arrive here.
  qt_test::processEventsUntil([] { return false; }, 50ms);
}

// The real loader decodes at the loader's reduced buckets, never the whole photo.
TEST(ThumbnailStore, RealLoaderDecodesAtTheBuckets) {
  qt_test::TestApplication application;
  fixtures::TemporaryFolder folder;
  const auto path = folder / "big.jpg";
  ASSERT_TRUE(SampleMediaGenerator::writeJPEG(PixelImage::allocate(6000, 4000), path,
                                              Date::fromUnixSeconds(0), 0.8));
  ThumbnailStore store(1 << 26);
  MediaAsset big = asset(path.string());
  // Replaces the 4000 × 2666 of the helper with the size of the file just written.
  big.pixelWidth = 6000;
  big.pixelHeight = 4000;
  // Both expected sides are at least the side asked for, 188 for 160 and 750 for 400, and far
  // below the photo's 6000.
  for (const auto& [size, side] : {std::pair{Size::small, 188}, std::pair{Size::large, 750}}) {
    store.image(big, size);
    // Waits for the key itself, since a lookup of the large size already returns a picture while
    // the small one stands in.
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return store.isKept({big.path, size}); }));
    const QImage image = store.image(big, size);
    EXPECT_EQ(std::max(image.width(), image.height()), side);
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
  }
  // What its loader decoded goes with the pictures it served.
  EXPECT_GT(store.decodedBytes(), 0);
  store.invalidate({big.path});
  EXPECT_EQ(store.decodedBytes(), 0);
  // Loads again after the invalidation, so that keepOnly() has a picture and a decode to drop.
  store.image(big, Size::small);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return store.isKept({big.path, Size::small}); }));
  store.keepOnly({});
  EXPECT_EQ(store.keptCount(), 0u);
  EXPECT_EQ(store.decodedBytes(), 0);
  MediaAsset corrupt = asset((folder / "corrupt.jpg").string());
  { std::ofstream(folder / "corrupt.jpg") << "not a photo"; }
  store.image(corrupt, Size::small);
  ASSERT_TRUE(qt_test::processEventsUntil([&] {
    return store.hasFailed({corrupt.path, Size::small});
  }));
  EXPECT_EQ(store.pendingCount(), 0);
}

}  // namespace thumbnail_store_test
}  // namespace quorvale::app
