#pragma once

// A stand-in for the window's playback engine until the real one is in place: it keeps the
// rate, clamps seeks into the timeline and counts loads and forced renders, which is all the
// workspace asks of it.

#include <QObject>
#include <cstdint>
#include <memory>

#include "app/workspace/editor_state.hpp"
#include "app/workspace/preferences.hpp"
#include "core/model/project.hpp"

namespace quorvale {
class FrameRenderer;
}

namespace quorvale::app {

class PlaybackEngine : public QObject {
  Q_OBJECT

 public:
  PlaybackEngine(EditorState& editor, Preferences& preferences,
                 std::shared_ptr<FrameRenderer> renderer, QObject* parent = nullptr)
      : QObject(parent), editor_(editor), preferences_(preferences), renderer_(std::move(renderer)) {}

  void load(const Project& project) {
    project_ = project;
    ++loadCount_;
    seek(editor_.playheadFrame());
  }
  void play(double rate) {
    if (project_.totalFrames() < 1) return;
    setRate(rate);
  }
  void stop() { setRate(0); }
  void seek(std::int64_t frame) {
    const std::int64_t last = std::max<std::int64_t>(project_.totalFrames() - 1, 0);
    editor_.setPlayheadFrame(std::clamp<std::int64_t>(frame, 0, last));
  }
  void requestFrame(std::int64_t, bool force) {
    if (force) ++forcedRenderCount_;
  }
  void updateLooping() { ++loopingUpdates_; }

  double rate() const { return rate_; }
  bool isPlaying() const { return rate_ != 0.0; }
  const Project& project() const { return project_; }
  int loadCount() const { return loadCount_; }
  int forcedRenderCount() const { return forcedRenderCount_; }
  int loopingUpdates() const { return loopingUpdates_; }

 signals:
  void rateChanged();

 private:
  void setRate(double rate) {
    if (rate == rate_) return;
    rate_ = rate;
    emit rateChanged();
  }

  EditorState& editor_;
  [[maybe_unused]] Preferences& preferences_;
  std::shared_ptr<FrameRenderer> renderer_;
  Project project_;
  double rate_ = 0;
  int loadCount_ = 0;
  int forcedRenderCount_ = 0;
  int loopingUpdates_ = 0;
};

}  // namespace quorvale::app
