/*
 * Plays a project against a clock. play() anchors the clock, and each timer tick asks it which
 * frame is due, moves the playhead, requests the picture, aligns the soundtrack and prefetches
 * ahead. One picture is rendered at a time on a worker; its result comes back through the relay to
 * renderFinished(), which shows it and turns to the newest frame wanted, so slow renders skip
 * frames instead of falling behind. The engine's state is changed outside the workers, which get
 * copies and a shared immutable plan. Whatever changes the plan's input must drop cachedPlan_ and
 * raise planGeneration_ together.
 */
#include "app/playback/playback_engine.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/editor/editor_state.hpp"
#include "app/platform/qimage_pixels.hpp"
#include "app/settings/preferences.hpp"
#include "app/work/observation.hpp"
#include "core/base/numeric.hpp"
#include "core/render/frame_renderer.hpp"

namespace quorvale::app {

namespace {

// A rate that is not finite stands still wherever a count is made from it.
double usableRate(double rate) {
  return std::isfinite(rate) ? rate : 0.0;
}

// floor(x + 0.000001) for the non-negative frame counts of the clock, saturating.
std::int64_t wholeFrames(double x) {
  // The small addition absorbs rounding error: 2.9999999 counts as 3 frames, while 2.9 stays 2.
  return truncatedToInt64(std::floor(std::max(0.0, x) + 0.000001));
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here: options_
// must come before clock_now_, and both before soundtrack_, whose options are built from them.
PlaybackEngine::PlaybackEngine(EditorState& editor, Preferences& preferences,
                               std::shared_ptr<FrameRenderer> renderer, Options options,
                               QObject* parent)
    : QObject(parent),
      editor_(editor),
      preferences_(preferences),
      renderer_(std::move(renderer)),
      options_(std::move(options)),
      clock_now_(options_.clock ? options_.clock : steadySeconds()),
      soundtrack_([&] {
        // The player shares the engine's clock unless it was given one, so both measure time from
        // the same source.
        SoundtrackPlayerOptions o = options_.soundtrack;
        if (!o.clock) o.clock = clock_now_;
        return o;
      }()) {
  if (!options_.render) {
    // Captures the renderer and not the engine, so a render still running on the worker keeps what
    // it needs alive.
    options_.render = [renderer = renderer_](std::int64_t frame, const RenderPlan& plan,
                                             PixelSize size) {
      if (!renderer) return QImage();
      // Converted here, on the render worker, to the painter's native format: drawn as it
      // comes, a frame would be converted on the GUI thread at every paint.
      return sharedQImage(renderer->image(frame, plan, static_cast<std::int32_t>(size.width),
                                          static_cast<std::int32_t>(size.height)))
          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
  }
  if (!options_.prefetch) {
    options_.prefetch = [renderer = renderer_](std::int64_t lower, std::int64_t upper,
                                               const RenderPlan& plan, PixelSize size,
                                               std::stop_token stop) {
      if (renderer)
        renderer->prefetch(lower, upper, plan, static_cast<std::int32_t>(size.width),
                           static_cast<std::int32_t>(size.height), std::move(stop));
    };
  }
  // The placeholder until the first load: empty, 1920 × 1080 at 30 fps.
  project_.sequence.width = 1920;
  project_.sequence.height = 1080;
  project_.sequence.frameRate = FrameRate(30, 1);
}

PlaybackEngine::~PlaybackEngine() {
  // Comes first because a render under way holds its own share of the relay and will still post
  // its result there.
  relay_->close();
  cancelPrefetch();
}

// Built when first needed and then shared. Workers hold their own reference to a constant plan, so
// dropping cachedPlan_ doesn't disturb a render in progress.
std::shared_ptr<const RenderPlan> PlaybackEngine::currentPlan() {
  if (!cachedPlan_)
    cachedPlan_ = std::make_shared<const RenderPlan>(project_, unshown_, unreadable_);
  return cachedPlan_;
}

// The editor holds the playhead and the engine keeps no copy, so moves made elsewhere are seen
// here too.
std::int64_t PlaybackEngine::playhead() const {
  return editor_.playheadFrame();
}
void PlaybackEngine::setPlayhead(std::int64_t frame) {
  editor_.setPlayheadFrame(frame);
}

void PlaybackEngine::setRate(double rate) {
  setIfChanged(rate_, rate, this, &PlaybackEngine::rateChanged);
}
void PlaybackEngine::setStats(const PlaybackStats& stats) {
  setIfChanged(stats_, stats, this, &PlaybackEngine::statsChanged);
}

void PlaybackEngine::load(const Project& project) {
  // Must precede reanchor() below, which gives the clock the new frame rate: the frames due so far
  // are counted at the old one.
  if (clock_) closeStretch(now());
  project_ = project;
  cachedPlan_.reset();
  // Makes every earlier static signature differ, so a picture of the old project can't pass for
  // one of the new.
  ++planGeneration_;
  schedule_ = SoundtrackSchedule::forProject(project_);
  if (project_.soundtrack)
    soundtrack_.load(project_.soundtrack->path, project_.soundtrack->durationSeconds);
  else
    soundtrack_.load(std::nullopt);

  const std::int64_t total = project_.totalFrames();
  // The last frame is total - 1: with a playhead at 80, a project cut to 50 frames puts it at 49.
  if (total > 0 && playhead() > total - 1) setPlayhead(total - 1);
  if (total == 0) {
    if (isPlaying()) stop();
    if (playhead() != 0) setPlayhead(0);
  }
  // Still playing, so the clock restarts from the playhead with the new length and frame rate. The
  // prefetched range is forgotten because it was made from the old plan.
  if (clock_) {
    reanchor(playhead());
    prefetchedRange_.reset();
  }
  // Forced, since the same frame number may now show a different picture.
  requestFrame(playhead(), true);
}

void PlaybackEngine::setUnshownAssets(std::unordered_set<Uuid> assetIDs,
                                      std::unordered_set<Uuid> unreadableIDs) {
  if (assetIDs == unshown_ && unreadableIDs == unreadable_) return;
  unshown_ = std::move(assetIDs);
  unreadable_ = std::move(unreadableIDs);
  cachedPlan_.reset();
  ++planGeneration_;
  requestFrame(playhead(), true);
}

// Restarts the clock's count at this frame and this moment, keeping its speed. Without a new
// anchor, a changed frame rate would be applied to all the time since the old one and make the
// position jump. Without `loops`, the looping setting stays.
void PlaybackEngine::reanchor(std::int64_t frame, std::optional<bool> loops) {
  if (!clock_) return;
  PlaybackClock clock = *clock_;
  clock.anchorFrame = frame;
  clock.anchorTime = now();
  clock.frameRate = project_.sequence.frameRate;
  clock.totalFrames = project_.totalFrames();
  if (loops) clock.loops = *loops;
  clock_ = clock;
}

void PlaybackEngine::play(double rate) {
  const std::int64_t total = project_.totalFrames();
  if (total == 0 || rate == 0.0) {
    stop();
    return;
  }
  std::int64_t start = std::clamp<std::int64_t>(playhead(), 0, total - 1);
  const bool loops = preferences_.loopPlayback();
  // Without looping, playing on from the edge would end at once, so it starts at the other end: of
  // 100 frames, forward from 99 starts at 0 and backward from 0 starts at 99.
  if (!loops) {
    if (rate > 0 && start >= total - 1) start = 0;
    if (rate < 0 && start <= 0) start = total - 1;
  }
  const double t = now();
  // From rest the statistics start afresh. A change of speed keeps them and closes the stretch
  // first, while rate_ still holds the old speed.
  if (rate_ == 0.0) {
    setStats(PlaybackStats{});
    playStartTime_ = t;
    playStartFrame_ = start;
    dueBeforeStretch_ = 0;
    stretchStartTime_ = t;
  } else {
    closeStretch(t);
  }
  setRate(rate);
  PlaybackClock clock;
  clock.anchorFrame = start;
  clock.anchorTime = t;
  // The rate announced is the one asked for, but the clock gets 0 for one that isn't finite.
  clock.rate = usableRate(rate);
  clock.frameRate = project_.sequence.frameRate;
  clock.totalFrames = total;
  clock.loops = loops;
  clock_ = clock;
  prefetchedRange_.reset();
  if (playhead() != start) {
    setPlayhead(start);
    requestFrame(start, false);
  }
  startTimer();
  syncSoundtrack(start);
}

void PlaybackEngine::closeStretch(double at) {
  // Due frames are counted per stretch at one rate, so a speed change neither overstates the
  // frames already due nor takes any back.
  if (!clock_) return;
  const double fps = clock_->frameRate.fps();
  // Two seconds at 30 fps and normal speed add 60 frames; one more second at double speed adds
  // another 60. The absolute rate lets backward play count upwards too.
  dueBeforeStretch_ = saturatingAdd(
      dueBeforeStretch_, wholeFrames(std::abs(usableRate(rate_)) * fps * (at - stretchStartTime_)));
  stretchStartTime_ = at;
}

void PlaybackEngine::startTimer() {
  // A change of speed keeps the running timer.
  if (!options_.timer || timer_) return;
  timer_ = std::make_unique<QTimer>();
  // Qt's default coarse timer may be off by about 5% of its interval, which would make the ticks
  // uneven.
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(tickInterval);
  // Qt timers also fire inside menu, drag and dialog loops, so playback goes on through them.
  connect(timer_.get(), &QTimer::timeout, this, &PlaybackEngine::tick);
  timer_->start();
}

void PlaybackEngine::tick() {
  if (!clock_) return;
  // One reading serves both the frame and the count of due frames, so they describe the same
  // moment.
  const double t = now();
  const auto [frame, ended] = clock_->frame(t);
  PlaybackStats stats = stats_;
  const double fps = clock_->frameRate.fps();
  // The extra 1 is the starting frame, due at time zero: after one second at 30 fps, 31 frames are
  // due.
  stats.dueFrames = saturatingAdd(
      saturatingAdd(dueBeforeStretch_,
                    wholeFrames(std::abs(usableRate(rate_)) * fps * (t - stretchStartTime_))),
      1);
  setStats(stats);
  if (playhead() != frame) {
    setPlayhead(frame);
    requestFrame(frame, false);
  }
  syncSoundtrack(frame);
  prefetchFrom(frame);
  // Comes last, so the final frame is already on the playhead and requested.
  if (ended) stop();
}

void PlaybackEngine::stop() {
  if (rate_ == 0.0 && !timer_) return;
  PlaybackStats stats = stats_;
  // Counted from the start out of rest, across any changes of speed.
  stats.elapsed = now() - playStartTime_;
  setStats(stats);
  setRate(0.0);
  clock_.reset();
  timer_.reset();
  cancelPrefetch();
  prefetchedRange_.reset();
  soundtrack_.pause();
  // At rest the picture is drawn at the monitor's size again.
  if (displayedSize_ && *displayedSize_ != renderSize()) requestFrame(playhead(), true);
}

void PlaybackEngine::seek(std::int64_t frame) {
  const std::int64_t total = project_.totalFrames();
  const std::int64_t target = total == 0 ? 0 : std::clamp<std::int64_t>(frame, 0, total - 1);
  if (clock_) {
    reanchor(target);
    prefetchedRange_.reset();
  }
  // Seeking to the frame already shown does nothing more. A missing picture or one of another
  // frame is requested even if the playhead is already there.
  if (target != playhead() || displayedImage_.isNull() || displayedFrame_ != target) {
    if (target != playhead()) setPlayhead(target);
    requestFrame(target, false);
    syncSoundtrack(target);
  }
}

void PlaybackEngine::updateLooping() {
  // The fresh anchor makes the new setting count from the playhead, not from laps already played.
  if (clock_) reanchor(playhead(), preferences_.loopPlayback());
}

PixelSize PlaybackEngine::renderSize() const {
  const PixelSize canvas = project_.sequence.size();
  switch (preferences_.monitorQuality()) {
    case MonitorQuality::full:
      return canvas;
    case MonitorQuality::half:
      return canvas.scaled(0.5);
    case MonitorQuality::quarter:
      return canvas.scaled(0.25);
    case MonitorQuality::auto_:
      break;
  }
  // While playing, below the monitor's size when renders can't keep up there.
  const double playing = isPlaying() ? autoScale_.scale() : 1.0;
  if (monitorPixelSize_ && monitorPixelSize_->width > 0 && monitorPixelSize_->height > 0 &&
      canvas.width > 0 && canvas.height > 0) {
    // The larger ratio is taken so that neither side falls short of the monitor: a 1920 × 1080
    // canvas on 960 × 600 gives max(0.5, 0.556) = 0.556. The canvas size is the upper limit, and a
    // playing scale of 0.5 would make it 0.278.
    const double factor = std::max(
        static_cast<double>(monitorPixelSize_->width) / static_cast<double>(canvas.width),
        static_cast<double>(monitorPixelSize_->height) / static_cast<double>(canvas.height));
    return canvas.scaled(std::clamp(std::min(factor, 1.0) * playing, 0.05, 1.0));
  }
  // With no usable monitor size, half the canvas stands in.
  return canvas.scaled(0.5 * playing);
}

void PlaybackEngine::requestFrame(std::int64_t frame, bool force) {
  // A newer request replaces the waiting one, but a force once asked for is kept: forced frame 10
  // followed by plain frame 12 waits as forced frame 12.
  if (renderInFlight_) {
    pending_ = Pending{frame, force || (pending_ && pending_->force)};
    return;
  }
  const auto plan = currentPlan();
  // An empty project shows a null image, and with the signature cleared no later frame can match
  // it.
  if (plan->frameCount() <= 0) {
    lastStaticSignature_.reset();
    present(QImage(), frame, std::nullopt);
    return;
  }
  const PixelSize size = renderSize();
  const FrameRecipe recipe = plan->recipe(frame);
  std::optional<StaticSignature> signature;
  // Frames with equal static keys, in the same plan and at the same size, look alike, so a still
  // held over many frames is rendered once.
  if (recipe.staticKey) signature = StaticSignature{planGeneration_, size, *recipe.staticKey};
  if (!force && signature && signature == lastStaticSignature_ && !displayedImage_.isNull()) {
    // The picture on screen already is this frame's picture.
    displayedFrame_ = frame;
    if (isPlaying()) {
      PlaybackStats stats = stats_;
      ++stats.presentedFrames;
      setStats(stats);
    }
    return;
  }
  renderInFlight_ = true;
  const double start = now();
  // Everything the worker uses is captured by value; the way back to the engine is the relay.
  renderWorker_.post([render = options_.render, relay = relay_, plan, frame, size, signature,
                      start] {
    QImage image = render(frame, *plan, size);
    relay->post([frame, image = std::move(image), size, signature, start](PlaybackEngine& engine) {
      engine.renderFinished(frame, image, size, signature, start);
    });
  });
}

void PlaybackEngine::renderFinished(std::int64_t frame, const QImage& image, PixelSize size,
                                    std::optional<StaticSignature> signature, double start) {
  renderInFlight_ = false;
  // The signature was made when the render was requested. If the project changed meanwhile it
  // carries the old generation and matches nothing new; for a moving picture it is empty.
  lastStaticSignature_ = signature;
  present(image, frame, size);
  if (isPlaying() && preferences_.monitorQuality() == MonitorQuality::auto_ && rate_ != 0.0) {
    // At 25 fps and double speed a frame is shown for 20 ms, not 40. The test for a zero rate
    // guards this division.
    const double perFrame = project_.sequence.frameRate.secondsForFrames(1) / std::abs(rate_);
    // The time runs from the request, so waiting for the worker counts as well. A changed scale
    // takes effect at the next renderSize().
    autoScale_.noteRender(now() - start, perFrame);
  }
  if (isPlaying()) {
    PlaybackStats stats = stats_;
    ++stats.renders;
    stats.renderSeconds += now() - start;
    ++stats.presentedFrames;
    setStats(stats);
  }
  // The waiting request goes first because it may be forced. Otherwise a playhead that moved
  // during the render is caught up with here.
  if (pending_) {
    const Pending next = *pending_;
    pending_.reset();
    requestFrame(next.frame, next.force);
  } else if (playhead() != frame) {
    requestFrame(playhead(), false);
  }
}

void PlaybackEngine::present(const QImage& image, std::optional<std::int64_t> frame,
                             std::optional<PixelSize> size) {
  displayedImage_ = image;
  displayedFrame_ = frame;
  displayedSize_ = size;
  // Called after the three fields are set, so a callback that asks the engine sees the new
  // picture's state.
  if (onFrame_) onFrame_(displayedImage_);
}

void PlaybackEngine::setOnFrame(FrameCallback callback, QObject* owner) {
  onFrame_ = std::move(callback);
  onFrameOwner_ = onFrame_ ? owner : nullptr;
  // A new receiver gets the current picture at once, possibly a null one, instead of waiting for
  // the next render.
  if (onFrame_) onFrame_(displayedImage_);
}

void PlaybackEngine::removeOnFrame(QObject* owner) {
  // An owner that has since been replaced can't remove its successor's callback.
  if (onFrameOwner_ != owner) return;
  onFrame_ = nullptr;
  onFrameOwner_ = nullptr;
}

void PlaybackEngine::setMonitorPixelSize(std::optional<PixelSize> size) {
  if (!setIfChanged(monitorPixelSize_, size, this, &PlaybackEngine::monitorPixelSizeChanged))
    return;
  // The fixed qualities don't depend on the monitor's size, so they need no new render.
  if (preferences_.monitorQuality() == MonitorQuality::auto_) requestFrame(playhead(), true);
}

// Calls `done` once the engine is idle or the limit has passed, without saying which. It runs from
// a timer, so not before this function returns, and not at all if the engine is destroyed first,
// as the timer is its child.
void PlaybackEngine::waitUntilIdle(std::chrono::milliseconds limit, std::function<void()> done) {
  const double deadline = now() + std::chrono::duration<double>(limit).count();
  auto* poll = new QTimer(this);
  poll->setInterval(idlePollInterval);
  connect(poll, &QTimer::timeout, this, [this, poll, deadline, done = std::move(done)] {
    if (!isIdle() && now() < deadline) return;
    // deleteLater() waits for the event loop, so stopping first prevents another timeout, and a
    // second `done`, before then.
    poll->stop();
    poll->deleteLater();
    if (done) done();
  });
  poll->start();
}

void PlaybackEngine::syncSoundtrack(std::int64_t frame) {
  // Sound plays at exactly normal speed and is paused at any other, backward play included.
  if (rate_ != 1.0 || !schedule_) {
    soundtrack_.pause();
    return;
  }
  const FrameRate rate = project_.sequence.frameRate;
  const double perFrame = rate.secondsForFrames(1);
  const double frameTime = static_cast<double>(frame) * perFrame;
  double clockTime = frameTime;
  if (clock_) {
    clockTime = static_cast<double>(clock_->anchorFrame) * perFrame +
                rate_ * (now() - clock_->anchorTime.value());
  }
  // The clock's time is finer than whole frames and is preferred while the two agree within a
  // second. After a loop they don't: 12.5 s into a 10 s project the frame stands at 2.5 s, and the
  // frame's time is used.
  const double t = std::abs(clockTime - frameTime) <= 1.0 ? clockTime : frameTime;
  const auto segment = schedule_->segment(t);
  if (!segment) {
    soundtrack_.sync(0.0, true, 0.0);
    return;
  }
  // Maps project time to the sound file: at 12 s, in a segment that starts at 10 s and plays from
  // 3 s, the position is 5 s.
  soundtrack_.sync(t - segment->outputStart + segment->sourceStart, false, schedule_->gain(t));
}

void PlaybackEngine::prefetchFrom(std::int64_t frame) {
  const std::int64_t total = project_.totalFrames();
  const double rate = usableRate(rate_);
  if (total == 0 || rate == 0.0) return;
  const double fps = project_.sequence.frameRate.fps();
  // One and a half seconds at the current speed, but at least 24 frames: 45 at 30 fps, 90 at
  // double speed, and 24 instead of 15 at 10 fps.
  const std::int64_t ahead =
      std::max<std::int64_t>(24, truncatedToInt64(std::abs(rate) * fps * 1.5));
  const bool forward = rate > 0;
  if (prefetchedRange_) {
    const auto [lower, upper] = *prefetchedRange_;
    const std::int64_t left = forward ? upper - frame : frame - lower;
    // Renewed once half is used up: with 0 to 45 prefetched, frame 22 still has 23 left and
    // returns, while frame 23 has 22 and asks for more.
    if (frame >= lower && frame < upper && left > ahead / 2) return;
  }
  std::int64_t lower = forward ? frame : saturatingSub(frame, ahead);
  // The upper bound is exclusive, so backward play adds 1 to include the current frame.
  std::int64_t upper = forward ? saturatingAdd(frame, ahead) : saturatingAdd(frame, 1);
  const bool loops = preferences_.loopPlayback();
  if (!loops) {
    lower = std::clamp<std::int64_t>(lower, 0, total);
    upper = std::clamp<std::int64_t>(upper, 0, total);
    if (lower >= upper) return;
  }
  // Stored before wrapping, so it may reach past either end. After a loop the playhead lies
  // outside it and a new range is made.
  prefetchedRange_ = std::pair{lower, upper};

  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  ranges.emplace_back(std::clamp<std::int64_t>(lower, 0, total),
                      std::clamp<std::int64_t>(upper, 0, total));
  // Of 100 frames, 80 to 125 becomes 80 to 100 and 0 to 25; the frames being played towards come
  // first.
  if (loops) {
    if (lower < 0) ranges.emplace_back(std::clamp<std::int64_t>(lower + total, 0, total), total);
    if (upper > total) ranges.emplace_back(0, std::clamp<std::int64_t>(upper - total, 0, total));
  }
  cancelPrefetch();
  prefetchStop_.emplace();
  // Uses the plan and size a frame request would use now, so the prefetched frames suit what will
  // be asked for.
  prefetchWorker_.post([prefetch = options_.prefetch, plan = currentPlan(), size = renderSize(),
                        ranges = std::move(ranges), stop = prefetchStop_->get_token()] {
    for (const auto& [from, to] : ranges) {
      // Skips the remaining range after a cancel; the token is also passed on so that a running
      // prefetch can end early.
      if (stop.stop_requested()) return;
      if (from >= to) continue;
      prefetch(from, to, *plan, size, stop);
    }
  });
}

void PlaybackEngine::cancelPrefetch() {
  // The stop request reaches the job already running, and clear() drops those still queued. Each
  // new prefetch makes its own stop source, as one that has been stopped can't be used again.
  if (prefetchStop_) prefetchStop_->request_stop();
  prefetchStop_.reset();
  prefetchWorker_.clear();
}

}  // namespace quorvale::app
