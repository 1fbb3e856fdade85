#pragma once

// app/playback: the playback engine, the soundtrack player and playback statistics.
//
// Plays one window's project in the program monitor: keeps the rate and a clock anchor, moves
// the playhead while playing, renders the frame under the playhead on a worker (one render in
// flight, one request waiting, newest wins), hands finished pictures to the monitor, decodes
// the photos of the coming frames ahead, keeps the soundtrack in step and counts what it
// showed. GUI thread only; renders and prefetches hold their own plan and renderer, so an
// engine destroyed with work in flight simply never hears of it.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_set>

#include "app/platform/audio_output.hpp"
#include "app/playback/auto_render_scale.hpp"
#include "app/playback/playback_stats.hpp"
#include "app/playback/soundtrack_player.hpp"
#include "app/work/gui_relay.hpp"
#include "app/work/work_queue.hpp"
#include "core/base/pixel_size.hpp"
#include "core/model/project.hpp"
#include "core/timeline/playback_clock.hpp"
#include "core/timeline/soundtrack_schedule.hpp"

namespace quorvale {
class FrameRenderer;
struct RenderPlan;
}  // namespace quorvale

namespace quorvale::app {

class EditorState;
class Preferences;

struct PlaybackEngineOptions {
  // Seconds of the media clock; the steady clock when empty.
  SecondsClock clock;
  // Whether the engine ticks itself with a precise timer while playing (tests tick by hand).
  bool timer = true;
  // The picture of one frame, on a worker; the window's renderer when empty.
  std::function<QImage(std::int64_t frame, const RenderPlan& plan, PixelSize size)> render;
  // Decodes the photos of frames lower..<upper ahead, on a worker; the renderer's when empty.
  std::function<void(std::int64_t lower, std::int64_t upper, const RenderPlan& plan, PixelSize size,
                     std::stop_token stop)>
      prefetch;
  SoundtrackPlayerOptions soundtrack;
};

class PlaybackEngine : public QObject {
  Q_OBJECT

 public:
  using Options = PlaybackEngineOptions;
  using FrameCallback = std::function<void(const QImage&)>;

  static constexpr std::chrono::milliseconds tickInterval{8};
  static constexpr std::chrono::milliseconds idlePollInterval{10};

  // `editor` and `preferences` must outlive the engine.
  PlaybackEngine(EditorState& editor, Preferences& preferences,
                 std::shared_ptr<FrameRenderer> renderer, Options options = {},
                 QObject* parent = nullptr);
  ~PlaybackEngine() override;

  void load(const Project& project);
  // The photos the monitor draws as offline without trying their files, and those among
  // them whose files are in place but can't be read; redraws at once.
  void setUnshownAssets(std::unordered_set<Uuid> assetIDs, std::unordered_set<Uuid> unreadableIDs);
  void play(double rate);
  void stop();
  void seek(std::int64_t frame);
  void requestFrame(std::int64_t frame, bool force);
  void updateLooping();
  PixelSize renderSize() const;

  // Installs the monitor's callback (called at once with the picture on screen) or, with an
  // empty callback, removes it.
  void setOnFrame(FrameCallback callback, QObject* owner);
  // Removes the callback only while `owner` installed the current one.
  void removeOnFrame(QObject* owner);
  QObject* onFrameOwner() const { return onFrameOwner_; }

  void setMonitorPixelSize(std::optional<PixelSize> size);
  const std::optional<PixelSize>& monitorPixelSize() const { return monitorPixelSize_; }

  // Calls `done` once no render is in flight or waiting, or once `limit` has passed; polls
  // every 10 ms and never blocks.
  void waitUntilIdle(std::chrono::milliseconds limit, std::function<void()> done);

  double rate() const { return rate_; }
  bool isPlaying() const { return rate_ != 0.0; }
  const PlaybackStats& stats() const { return stats_; }
  // The engine's own picture of one frame, with the renderer whose image cache the monitor
  // fills; meant for workers, so other previews share that cache instead of decoding again.
  const decltype(Options::render)& renderFunction() const { return options_.render; }
  const QImage& displayedImage() const { return displayedImage_; }
  std::optional<std::int64_t> displayedFrame() const { return displayedFrame_; }
  std::optional<PixelSize> displayedSize() const { return displayedSize_; }
  bool isIdle() const { return !renderInFlight_ && !pending_; }
  SoundtrackPlayer& soundtrack() { return soundtrack_; }
  const Project& project() const { return project_; }
  const std::optional<PlaybackClock>& clock() const { return clock_; }
  std::optional<std::pair<std::int64_t, std::int64_t>> prefetchedRange() const {
    return prefetchedRange_;
  }

  // One timer step; public so tests drive playback with their own clock.
  void tick();

 signals:
  void rateChanged();
  void statsChanged();
  void monitorPixelSizeChanged();

 private:
  struct StaticSignature {
    std::int64_t planGeneration = 0;
    PixelSize size;
    std::int64_t key = 0;
    bool operator==(const StaticSignature&) const = default;
  };
  struct Pending {
    std::int64_t frame = 0;
    bool force = false;
  };

  std::shared_ptr<const RenderPlan> currentPlan();
  void setRate(double rate);
  void setStats(const PlaybackStats& stats);
  void setPlayhead(std::int64_t frame);
  std::int64_t playhead() const;
  void present(const QImage& image, std::optional<std::int64_t> frame,
               std::optional<PixelSize> size);
  void renderFinished(std::int64_t frame, const QImage& image, PixelSize size,
                      std::optional<StaticSignature> signature, double start);
  void reanchor(std::int64_t frame, std::optional<bool> loops = std::nullopt);
  void startTimer();
  void syncSoundtrack(std::int64_t frame);
  void prefetchFrom(std::int64_t frame);
  void cancelPrefetch();
  void closeStretch(double now);
  double now() const { return clock_now_(); }

  EditorState& editor_;
  Preferences& preferences_;
  std::shared_ptr<FrameRenderer> renderer_;
  Options options_;
  SecondsClock clock_now_;

  double rate_ = 0.0;
  PlaybackStats stats_;
  std::optional<PixelSize> monitorPixelSize_;
  // Auto quality's scale below the monitor's size while playing; kept for the next run.
  AutoRenderScale autoScale_;
  FrameCallback onFrame_;
  QPointer<QObject> onFrameOwner_;
  QImage displayedImage_;
  std::optional<std::int64_t> displayedFrame_;
  std::optional<PixelSize> displayedSize_;
  SoundtrackPlayer soundtrack_;
  Project project_;
  std::unordered_set<Uuid> unshown_;
  std::unordered_set<Uuid> unreadable_;
  std::shared_ptr<const RenderPlan> cachedPlan_;
  std::int64_t planGeneration_ = 0;
  std::optional<SoundtrackSchedule> schedule_;
  std::optional<PlaybackClock> clock_;
  std::unique_ptr<QTimer> timer_;
  double playStartTime_ = 0.0;
  std::int64_t playStartFrame_ = 0;
  // Due frames of the finished stretches of this run at one rate, and the current stretch.
  std::int64_t dueBeforeStretch_ = 0;
  double stretchStartTime_ = 0.0;
  bool renderInFlight_ = false;
  std::optional<Pending> pending_;
  std::optional<StaticSignature> lastStaticSignature_;
  std::optional<std::stop_source> prefetchStop_;
  std::optional<std::pair<std::int64_t, std::int64_t>> prefetchedRange_;

  WorkQueue renderWorker_{1};
  WorkQueue prefetchWorker_{1};
  std::shared_ptr<GuiRelay<PlaybackEngine>> relay_ = makeGuiRelay(this);
};

}  // namespace quorvale::app
