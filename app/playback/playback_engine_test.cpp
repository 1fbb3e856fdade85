#include "app/playback/playback_engine.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/editor/editor_state.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::app {
namespace playback_engine_test {

using namespace std::chrono_literals;

// Renders on the worker at once, or, while held, waits until released; records every call.
// With `releaseOnPrefetchStop`, a prefetch waits until it is told to stop and then releases the
// held render: the moment the engine cancels its prefetch becomes the render's latch.
class ControlledRenderer {
 public:
  // What the worker was asked to draw; the plan isn't kept, so tests can check frames and sizes
  // alone.
  struct Call {
    std::int64_t frame;
    PixelSize size;
  };

  std::function<QImage(std::int64_t, const RenderPlan&, PixelSize)> render() {
    // The function holds its own share of the state, so a copy kept in the engine's options stays
    // usable however long the worker needs it.
    return [state = state_](std::int64_t frame, const RenderPlan&, PixelSize size) {
      std::unique_lock lock(state->mutex);
      // Recorded before the wait, so a test can see that a render has begun while it is still
      // held.
      state->calls.push_back({frame, size});
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return !state->held; });
      // Counted after the wait, so calls beyond this number are renders still in flight.
      ++state->finished;
      QImage image(static_cast<int>(size.width), static_cast<int>(size.height),
                   QImage::Format_RGBA8888_Premultiplied);
      // A QImage of a given size starts with uninitialised pixels, so it is filled before anyone
      // reads it.
      image.fill(Qt::black);
      return image;
    };
  }
  std::function<void(std::int64_t, std::int64_t, const RenderPlan&, PixelSize, std::stop_token)>
  prefetch() {
    return [state = state_](std::int64_t lower, std::int64_t upper, const RenderPlan&, PixelSize,
                            std::stop_token stop) {
      std::unique_lock lock(state->mutex);
      state->prefetched.emplace_back(lower, upper);
      state->changed.notify_all();
      if (!state->releaseOnPrefetchStop) return;
      // Unlocked because a stop callback runs inside its own constructor when stop was already
      // requested; it would then lock this mutex a second time on the same thread.
      lock.unlock();
      const std::stop_callback release(stop, [&state] {
        std::lock_guard released(state->mutex);
        state->held = false;
        state->changed.notify_all();
      });
      lock.lock();
      state->changed.wait(lock, [&] { return stop.stop_requested(); });
    };
  }
  // Has to come before the prefetch starts, as a prefetch reads the flag once, on entry.
  void releaseOnPrefetchStop() {
    std::lock_guard lock(state_->mutex);
    state_->releaseOnPrefetchStop = true;
  }
  // Renders that have returned their picture.
  std::size_t finished() {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
  }
  // Holding affects renders that haven't passed their wait yet; letting go wakes every render
  // waiting at that moment.
  void hold(bool held) {
    std::lock_guard lock(state_->mutex);
    state_->held = held;
    state_->changed.notify_all();
  }
  // A copy taken under the lock, so the caller can go through it while the worker adds more.
  std::vector<Call> calls() {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> prefetched() {
    std::lock_guard lock(state_->mutex);
    return state_->prefetched;
  }
  // Counts from the fixture's start: after a load that rendered once, the next render is call 2.
  // After 5 s it returns without an error, and the caller's own checks have to notice.
  void waitForCalls(std::size_t count) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, 5s, [&] { return state_->calls.size() >= count; });
  }
  // A prefetch is recorded as it begins, so this can return while that prefetch is still running.
  void waitForPrefetches(std::size_t count) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, 5s, [&] { return state_->prefetched.size() >= count; });
  }
  ~ControlledRenderer() { hold(false); }

 private:
  // Shared by the test's thread and both workers. One condition variable serves several different
  // waits, which is why changes are announced with notify_all: notify_one could wake a waiter
  // whose condition still fails.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    std::vector<std::pair<std::int64_t, std::int64_t>> prefetched;
    std::size_t finished = 0;
    bool held = false;
    bool releaseOnPrefetchStop = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Clips of the given lengths at 30 fps, 1920 × 1080, none of them moving.
Project project(const std::vector<std::int64_t>& lengths) {
  // The clips follow one another: {10, 10, 10} gives frames 0 to 29, with cuts at 10 and 20.
  Project p;
  // The frame numbers expected below rest on this rate: 0.5 s at normal speed is 15 frames.
  p.sequence.frameRate = FrameRate(30, 1);
  int i = 0;
  for (const std::int64_t length : lengths) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = "/photos/" + std::to_string(i++) + ".jpg";
    asset.pixelWidth = 1920;
    asset.pixelHeight = 1080;
    p.assets.push_back(asset);
    Clip clip;
    clip.id = Uuid::random();
    clip.assetID = asset.id;
    clip.durationFrames = length;
    p.clips.push_back(clip);
  }
  return p;
}

// Member order matters: the engine comes last and so is destroyed first, while the editor and
// preferences it refers to, and the clock value its functions read, still exist.
struct Fixture {
  Fixture() {
    PlaybackEngineOptions o;
    o.clock = [this] { return now; };
    // Without the timer, time passes for the engine when a test ticks it, so results don't depend
    // on the machine's speed.
    o.timer = false;
    o.render = renders.render();
    o.prefetch = renders.prefetch();
    // Picture and sound read the same clock, so one step of it moves both.
    o.soundtrack.clock = o.clock;
    o.soundtrack.makeOutput = [this] { return makeNullAudioOutput([this] { return now; }); };
    // No renderer is needed, since the options supply both the render and the prefetch function.
    engine = std::make_unique<PlaybackEngine>(editor, preferences, nullptr, o);
  }
  // A finished worker isn't enough: the engine stays busy until the event loop has delivered the
  // picture. Calling this while renders are held would run into the time limit.
  void settle() {
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return engine->isIdle(); }));
  }
  // The first picture is in place and counted on return, so later counts start from a known value.
  void load(const Project& p) {
    engine->load(p);
    settle();
  }
  // Moves the clock on and ticks.
  void advance(double seconds) {
    // However large the step, it is taken in a single tick: 10 s is one jump, not 300 frames
    // played one by one.
    now += seconds;
    engine->tick();
    settle();
  }
  std::size_t renderCount() { return renders.calls().size(); }

  qt_test::TestApplication application;
  Preferences preferences{std::filesystem::path{}, 0ms};
  EditorState editor;
  ControlledRenderer renders;
  // Tests look at differences on this clock, so the starting value doesn't enter their numbers.
  double now = 500.0;
  std::unique_ptr<PlaybackEngine> engine;
};

// The scenarios capture nothing, so they convert to plain function pointers and can share no state
// except through the fixture passed in.
struct Case {
  const char* name;
  void (*run)(Fixture&);
};

const Case cases[] = {
    {"EmptyTimelineShowsNothingAndWillNotPlay",
     [](Fixture& f) {
       f.load(Project{});
       EXPECT_TRUE(f.engine->displayedImage().isNull());
       EXPECT_EQ(f.renderCount(), 0u);
       f.engine->play(1.0);
       EXPECT_FALSE(f.engine->isPlaying());
     }},
    {"LoadingAnEmptyProjectWhilePlayingStopsAtZero",
     [](Fixture& f) {
       f.load(project({10, 10, 10}));
       f.engine->seek(12);
       f.engine->play(1.0);
       f.load(Project{});
       EXPECT_FALSE(f.engine->isPlaying());
       EXPECT_EQ(f.editor.playheadFrame(), 0);
     }},
    {"AShorterProjectMovesThePlayheadAndPlayingGoesOn",
     [](Fixture& f) {
       // The clock stands still between play and load, so the move from 25 to 9, the last frame of
       // the shorter project, comes from clamping alone.
       f.load(project({10, 10, 10}));
       f.engine->seek(25);
       f.engine->play(1.0);
       f.load(project({10}));
       EXPECT_EQ(f.editor.playheadFrame(), 9);
       EXPECT_TRUE(f.engine->isPlaying());
     }},
    {"WithoutLoopingPlaysFromTheOtherEndAndStopsAtTheEnd",
     [](Fixture& f) {
       // Starting at the end the rate points to would leave nothing to play: forward from 29
       // starts at 0, backward from 0 starts at 29.
       f.load(project({10, 10, 10}));
       f.engine->seek(29);
       f.engine->play(1.0);
       EXPECT_EQ(f.editor.playheadFrame(), 0);
       f.engine->stop();
       f.engine->seek(0);
       f.engine->play(-1.0);
       EXPECT_EQ(f.editor.playheadFrame(), 29);
       f.engine->stop();
       f.engine->play(1.0);  // from the last frame again: from 0
       f.advance(0.5);
       EXPECT_EQ(f.editor.playheadFrame(), 15);
       // 10.5 s after the start would be frame 315, so the playhead stops at 29, while the elapsed
       // time still covers the whole 10.5 s.
       f.advance(10.0);
       EXPECT_FALSE(f.engine->isPlaying());
       EXPECT_EQ(f.editor.playheadFrame(), 29);
       EXPECT_GT(f.engine->stats().elapsed, 10.0);
     }},
    {"WithLoopingFramesAndThePrefetchWindowWrap",
     [](Fixture& f) {
       f.preferences.setLoopPlayback(true);
       f.load(project({50, 50}));
       f.engine->seek(90);
       f.engine->play(1.0);
       f.advance(0.5);  // 15 frames on: 105 wraps to 5
       EXPECT_TRUE(f.engine->isPlaying());
       EXPECT_EQ(f.editor.playheadFrame(), 5);
       f.renders.waitForPrefetches(1);
       // At the first tick (frame 5) 45 frames ahead: 5..<50, nothing to wrap.
       EXPECT_EQ(f.engine->prefetchedRange(), (std::pair<std::int64_t, std::int64_t>{5, 50}));
       f.engine->seek(90);
       // A tick with no time passed prefetches from exactly frame 90. The window of 45 frames
       // would reach 135 on a timeline of 100, so it splits into 90..<100 and 0..<35.
       f.advance(0.0);
       f.renders.waitForPrefetches(3);
       const auto ranges = f.renders.prefetched();
       ASSERT_EQ(ranges.size(), 3u);
       EXPECT_EQ(ranges[1], (std::pair<std::int64_t, std::int64_t>{90, 100}));
       EXPECT_EQ(ranges[2], (std::pair<std::int64_t, std::int64_t>{0, 35}));
     }},
    {"SeeksClampAndARepeatedSeekDoesNothing",
     [](Fixture& f) {
       f.load(project({10, 10, 10}));
       // Targets outside 0 to 29 land on the nearer end: -5 on 0 and 1000 on 29.
       f.engine->seek(-5);
       f.settle();
       EXPECT_EQ(f.editor.playheadFrame(), 0);
       f.engine->seek(1000);
       f.settle();
       EXPECT_EQ(f.editor.playheadFrame(), 29);
       const auto before = f.renderCount();
       f.engine->seek(29);
       f.settle();
       EXPECT_EQ(f.renderCount(), before);
       EXPECT_EQ(f.engine->displayedFrame(), 29);
     }},
    {"AStillClipRendersOnceWhileTheFrameNumberFollows",
     [](Fixture& f) {
       f.load(project({10, 10}));
       EXPECT_EQ(f.renderCount(), 1u);
       // Loading already drew frame 0, and frames 1 to 9 show the same still photo, so the picture
       // is kept and just its frame number changes.
       for (std::int64_t frame = 1; frame < 10; ++frame) {
         f.engine->seek(frame);
         f.settle();
         EXPECT_EQ(f.engine->displayedFrame(), frame);
       }
       EXPECT_EQ(f.renderCount(), 1u);
       f.engine->seek(10);  // the next clip
       f.settle();
       EXPECT_EQ(f.renderCount(), 2u);
     }},
    {"AutoQualityRendersAgainOnResizeFullDoesNot",
     [](Fixture& f) {
       f.load(project({10}));
       EXPECT_EQ(f.renders.calls().back().size, (PixelSize{960, 540}));  // auto without a size
       QSignalSpy resized(f.engine.get(), &PlaybackEngine::monitorPixelSizeChanged);
       f.engine->setMonitorPixelSize(PixelSize{640, 400});
       f.settle();
       // The height decides here: 400 × 16/9 is 711.1 and the picture is 712 wide, more than the
       // monitor's 640.
       EXPECT_EQ(f.renders.calls().back().size, (PixelSize{712, 400}));
       // An unchanged size sends no signal, so the count below stays at 1.
       f.engine->setMonitorPixelSize(PixelSize{640, 400});
       EXPECT_EQ(resized.count(), 1);
       f.preferences.setMonitorQuality(MonitorQuality::full);
       const auto before = f.renderCount();
       f.engine->setMonitorPixelSize(PixelSize{1000, 600});
       f.settle();
       EXPECT_EQ(f.renderCount(), before);
       EXPECT_EQ(f.engine->renderSize(), (PixelSize{1920, 1080}));
     }},
    {"DroppedFramesAreNeverNegative",
     [](Fixture&) {
       // The extra parentheses keep the macro from taking the comma inside the braces as the start
       // of another argument. 3 due less 5 shown would be -2, which is reported as 0.
       EXPECT_EQ((PlaybackStats{.dueFrames = 3, .presentedFrames = 5}.droppedFrames()), 0);
       EXPECT_EQ((PlaybackStats{.dueFrames = 7, .presentedFrames = 5}.droppedFrames()), 2);
     }},
};

class PlaybackEngineCase : public ::testing::TestWithParam<Case> {};

TEST_P(PlaybackEngineCase, Behaves) {
  Fixture fixture;
  GetParam().run(fixture);
}

// The case's name becomes the test's name, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Playback, PlaybackEngineCase, ::testing::ValuesIn(cases),
                         [](const auto& param) { return std::string(param.param.name); });

// Requests that arrive during a render collapse into one: the newest frame, forced if any was.
TEST(PlaybackEngine, TenRequestsDuringARenderGiveOneMore) {
  for (const bool anyForced : {false, true}) {
    SCOPED_TRACE(anyForced);
    Fixture f;
    f.load(project({20}));
    // Set after loading, so the load's own render isn't caught by it.
    f.renders.hold(true);
    // Forced, because frame 0 is already on screen and a plain request would reuse that picture.
    f.engine->requestFrame(0, true);
    f.renders.waitForCalls(2);
    for (std::int64_t frame = 1; frame <= 10; ++frame) {
      f.editor.setPlayheadFrame(frame);  // as the playhead moves while playing
      // Frame 4 is soon replaced by newer requests, so its force flag has to be carried over to
      // whichever request is waiting at the end.
      f.engine->requestFrame(frame, anyForced && frame == 4);
    }
    f.renders.hold(false);
    f.settle();
    // Every frame lies in one still clip: only a forced request renders again.
    const auto calls = f.renders.calls();
    // Two calls are the load and the held render. The waiting request for frame 10 adds a third
    // when forced; otherwise the still picture is kept under its new number.
    ASSERT_EQ(calls.size(), anyForced ? 3u : 2u);
    if (anyForced) {
      EXPECT_EQ(calls.back().frame, 10);
    }
    EXPECT_EQ(f.engine->displayedFrame(), 10);
  }
}

// Auto quality on a monitor as large as the canvas, where every render takes 0.1 s of the
// engine's clock and a frame is shown for 1/30 s (each tick comes a frame later): playing, the
// renders fall to half and then a quarter of the monitor's size, as Half and Quarter render;
// stopped, the frame on screen is drawn at the monitor's size again. Full quality keeps its size
// however slow it is.
TEST(PlaybackEngine, AutoRendersBelowTheMonitorsSizeWhilePlaybackCantKeepUp) {
  for (const MonitorQuality quality : {MonitorQuality::auto_, MonitorQuality::full}) {
    SCOPED_TRACE(std::string(title(quality)));
    qt_test::TestApplication application;
    Preferences preferences{std::filesystem::path{}, 0ms};
    preferences.setMonitorQuality(quality);
    EditorState editor;
    // Atomic because the render function moves it on the worker while the engine reads it on the
    // GUI thread.
    auto clock = std::make_shared<std::atomic<double>>(500.0);
    auto sizes = std::make_shared<std::vector<PixelSize>>();
    auto sizesMutex = std::make_shared<std::mutex>();
    PlaybackEngineOptions o;
    o.clock = [clock] { return clock->load(); };
    o.timer = false;
    o.render = [clock, sizes, sizesMutex](std::int64_t, const RenderPlan&, PixelSize size) {
      // Load and store are separate steps, which loses nothing here: renders run one at a time,
      // and the loop below moves the clock while the engine is idle.
      clock->store(clock->load() + 0.1);
      const std::lock_guard lock(*sizesMutex);
      sizes->push_back(size);
      QImage image(static_cast<int>(size.width), static_cast<int>(size.height),
                   QImage::Format_RGBA8888_Premultiplied);
      image.fill(Qt::black);
      return image;
    };
    o.prefetch = [](std::int64_t, std::int64_t, const RenderPlan&, PixelSize, std::stop_token) {};
    o.soundtrack.clock = o.clock;
    o.soundtrack.makeOutput = [clock] {
      return makeNullAudioOutput([clock] { return clock->load(); });
    };
    PlaybackEngine engine(editor, preferences, nullptr, o);
    const auto settle = [&] {
      ASSERT_TRUE(qt_test::processEventsUntil([&] { return engine.isIdle(); }));
    };
    const auto lastSize = [&] {
      const std::lock_guard lock(*sizesMutex);
      return sizes->back();
    };
    // Set before loading, so the very first render already has the monitor's size.
    engine.setMonitorPixelSize(PixelSize{1920, 1080});
    // Clips of one frame each make every frame a different photo; within a longer still the
    // picture would be reused and no slow render would be measured.
    engine.load(project(std::vector<std::int64_t>(400, 1)));
    settle();
    EXPECT_EQ(lastSize(), (PixelSize{1920, 1080}));

    engine.play(1.0);
    // Each round takes 0.04 s plus 0.1 s of rendering, so twelve come to about 1.7 s or 50 frames,
    // far from the end of the 400.
    for (int tick = 0; tick < 12; ++tick) {
      clock->store(clock->load() + 0.04);  // a frame further on, besides the render's time
      engine.tick();
      settle();
    }
    const PixelSize playing = lastSize();
    if (quality == MonitorQuality::auto_) {
      EXPECT_EQ(playing, (PixelSize{480, 270}));
      EXPECT_EQ(engine.renderSize(), (PixelSize{480, 270}));
    } else {
      EXPECT_EQ(playing, (PixelSize{1920, 1080}));
    }
    engine.stop();
    settle();
    EXPECT_EQ(lastSize(), (PixelSize{1920, 1080}));
    EXPECT_EQ(engine.displayedSize(), (PixelSize{1920, 1080}));
  }
}

// The due count adds each stretch at its own rate: a shuttle change never makes it jump or fall.
TEST(PlaybackEngine, DueFramesFollowEachStretchAtItsRate) {
  Fixture f;
  // 100 s of timeline, so none of the stretches below reaches the end and stops playback.
  f.load(project({3000}));
  f.engine->play(1.0);
  f.advance(1.0);
  EXPECT_EQ(f.engine->stats().dueFrames, 31);  // as the single-rate formula counts
  f.engine->play(2.0);
  f.advance(1.0);
  // One second at double speed adds 60 to the 31. The frame playback started on was counted once
  // and isn't counted again for the new stretch.
  EXPECT_EQ(f.engine->stats().dueFrames, 91);
  f.engine->play(1.0);
  f.advance(0.1);
  // 0.1 s at normal speed adds 3 to the 91.
  EXPECT_EQ(f.engine->stats().dueFrames, 94);
  EXPECT_GE(f.engine->stats().presentedFrames, 0);
}

TEST(PlaybackEngine, ANonFiniteRateStandsStill) {
  Fixture f;
  f.load(project({100}));
  f.engine->seek(40);
  f.settle();
  f.engine->play(std::nan(""));
  // Playing means a rate other than 0, and NaN compares unequal to 0.
  EXPECT_TRUE(f.engine->isPlaying());
  f.advance(1.0);
  EXPECT_EQ(f.editor.playheadFrame(), 40);
  // The starting frame is the one frame due, as the playhead doesn't move from it.
  EXPECT_EQ(f.engine->stats().dueFrames, 1);
  EXPECT_FALSE(f.engine->prefetchedRange());
  f.engine->play(std::numeric_limits<double>::infinity());
  f.advance(1.0);
  EXPECT_EQ(f.editor.playheadFrame(), 40);
}

TEST(PlaybackEngine, TheSoundtrackIsHeardOnlyAtNormalForwardSpeed) {
  Fixture f;
  fixtures::TemporaryFolder folder;
  const auto tone = folder / "tone.wav";
  fixtures::writeWav(tone, 48000, 2, fixtures::sine(48000, 2, 48000 * 5, 440, 0.5));
  Project p = project({300});
  Soundtrack soundtrack;
  soundtrack.path = tone.string();
  soundtrack.durationSeconds = 5.0;
  p.soundtrack = soundtrack;
  f.load(p);
  // The soundtrack's player isn't ready when load returns, so it is awaited before any rate is
  // tried.
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return f.engine->soundtrack().hasPlayer(); }));
  // Normal speed comes last, which also shows that sound returns after the silent rates and leaves
  // it playing for the stop below.
  for (const double rate : {2.0, -1.0, 4.0, -8.0, 1.0}) {
    SCOPED_TRACE(rate);
    // Frame 60 is 2 s in, well inside the 5 s tone. Even at -8 the 0.05 s step covers 12 frames,
    // so no rate reaches an end of the timeline.
    f.engine->seek(60);
    f.engine->play(rate);
    // The result isn't asserted, because the silent rates needn't fill a buffer; the check after
    // the tick decides.
    qt_test::processEventsUntil([&] { return f.engine->soundtrack().isBuffered(); });
    f.advance(0.05);
    EXPECT_EQ(f.engine->soundtrack().isPlaying(), rate == 1.0);
  }
  f.engine->stop();
  EXPECT_FALSE(f.engine->soundtrack().isPlaying());
}

TEST(PlaybackEngine, OnFrameIsCalledAtOnceAndOnlyItsOwnerRemovesIt) {
  Fixture f;
  f.load(project({10}));
  QObject canvas;
  QObject other;
  int calls = 0;
  QImage last;
  f.engine->setOnFrame([&](const QImage& image) { ++calls, last = image; }, &canvas);
  // No events were processed since the callback was installed, so this call came from setOnFrame
  // itself.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last.size(), QSize(960, 540));
  f.engine->removeOnFrame(&other);
  EXPECT_EQ(f.engine->onFrameOwner(), &canvas);
  f.engine->removeOnFrame(&canvas);
  EXPECT_EQ(f.engine->onFrameOwner(), nullptr);
}

TEST(PlaybackEngine, WaitUntilIdleEndsInACallback) {
  Fixture f;
  f.load(project({10}));
  f.renders.hold(true);
  // Forced, since frame 3 shows the photo already on screen and would otherwise leave the engine
  // idle.
  f.engine->requestFrame(3, true);
  bool done = false;
  f.engine->waitUntilIdle(5s, [&] { done = true; });
  qt_test::processPendingEvents();
  // Holds only within the 5 s limit, after which the callback would come even with the render
  // still held.
  EXPECT_FALSE(done);
  f.renders.hold(false);
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return done; }));
}

// An engine destroyed with a render in flight: it waits for the worker to finish, and the
// result goes nowhere. The render is let go only once the engine is being destroyed (which
// cancels the prefetch), so it is surely in flight then.
TEST(PlaybackEngine, DestroyedWithARenderInFlight) {
  Fixture f;
  f.load(project({10}));
  QObject canvas;
  int frames = 0;
  f.engine->setOnFrame([&](const QImage&) { ++frames; }, &canvas);
  ASSERT_EQ(frames, 1);
  // Comes before play, so that the prefetch started by the tick finds the flag set and waits for
  // its stop.
  f.renders.releaseOnPrefetchStop();
  f.renders.hold(true);
  f.engine->requestFrame(5, true);
  // Returns once the worker is inside the second render, the first being the load's.
  f.renders.waitForCalls(2);
  f.engine->play(1.0);
  f.engine->tick();
  f.renders.waitForPrefetches(1);
  // The tick's own request has to wait behind the held render, so two have begun and just the
  // load's has finished.
  ASSERT_EQ(f.renders.calls().size(), 2u);
  ASSERT_EQ(f.renders.finished(), 1u);

  // Destruction stops the prefetch, whose stop callback lets the held render go. The count is read
  // right after, with no waiting, so it shows that the destructor stayed until the worker was
  // done.
  f.engine.reset();
  EXPECT_EQ(f.renders.finished(), 2u);
  // Gives a result still queued for the engine the chance to arrive; the count stays at the one
  // call made on installing the callback.
  qt_test::processPendingEvents();
  EXPECT_EQ(frames, 1);
}

// The real renderer plays generated photos on the real clock and timer.
TEST(PlaybackEngine, PlaysGeneratedPhotosWithTheRealRenderer) {
  qt_test::TestApplication application;
  fixtures::TemporaryFolder folder;
  Project p = project({15, 15, 15});
  for (std::size_t i = 0; i < p.assets.size(); ++i) {
    // Changed as a copy and set back under the same id, so the clips still find their photo.
    MediaAsset asset = p.assets[i];
    asset.path = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
    ASSERT_TRUE(SampleMediaGenerator::writeJPEG(
        SampleMediaGenerator::drawImage(static_cast<std::int64_t>(i), 3, 1920, 1080, false, false),
        asset.path, Date::fromUnixSeconds(0), 0.9));
    p.assets.set(i, asset);
  }
  Preferences preferences{std::filesystem::path{}, 0ms};
  // Half gives 960 × 540 whatever the speed, so the check on each picture's size doesn't depend on
  // how fast the machine is.
  preferences.setMonitorQuality(MonitorQuality::half);
  EditorState editor;
  auto renderer = std::make_shared<FrameRenderer>(
      std::make_shared<ImageLoader>(std::make_shared<ImageCache>(ImageCache::defaultBudget())));
  // Default options give the steady clock and the engine's own timer, which ticks while events are
  // being processed.
  PlaybackEngine engine(editor, preferences, renderer);
  std::vector<QSize> sizes;
  QObject canvas;
  engine.setOnFrame(
      [&](const QImage& image) {
        // Installing the callback calls it at once, before a project is loaded, and that image is
        // empty.
        if (!image.isNull()) sizes.push_back(image.size());
      },
      &canvas);
  engine.load(p);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return engine.isIdle() && !sizes.empty(); }));
  engine.play(1.0);
  // Looping isn't turned on, so the 45 frames, 1.5 s at normal speed, end by themselves; the 30 s
  // limit leaves room for a slow machine.
  qt_test::processEventsUntil([&] { return !engine.isPlaying(); }, 30s);
  EXPECT_FALSE(engine.isPlaying());
  EXPECT_EQ(editor.playheadFrame(), 44);
  // How many frames a loaded machine drops is the benchmark's business; here every due frame
  // is counted and some were shown.
  const PlaybackStats stats = engine.stats();
  EXPECT_GE(stats.dueFrames, 44);
  EXPECT_GT(stats.presentedFrames, 0) << stats.presentedFrames << " of " << stats.dueFrames;
  EXPECT_GE(sizes.size(), 3u);  // one render per still clip
  for (const QSize& size : sizes) EXPECT_EQ(size, QSize(960, 540));
}

}  // namespace playback_engine_test
}  // namespace quorvale::app
