// Play, shuttle, step and jump the playhead, and the display toggles beside them. None of it
// changes the project.

#include <algorithm>

#include "app/workspace/workspace.hpp"
#include "core/timeline/shuttle.hpp"

namespace quorvale::app {

std::int64_t Workspace::lastFrame() const {
  return std::max<std::int64_t>(index_.totalFrames() - 1, 0);
}

void Workspace::perform(const WorkspaceCommand& command) {
  using Kind = WorkspaceCommand::Kind;
  switch (command.kind) {
    case Kind::step:
      step(command.frames);
      break;
    case Kind::togglePlay:
      togglePlay();
      break;
    case Kind::shuttleReverse:
      shuttleReverse();
      break;
    case Kind::stop:
      stopPlayback();
      break;
    case Kind::shuttleForward:
      shuttleForward();
      break;
    case Kind::previousCut:
      goToPreviousCut();
      break;
    case Kind::nextCut:
      goToNextCut();
      break;
    case Kind::start:
      goToStart();
      break;
    case Kind::end:
      goToEnd();
      break;
    case Kind::delete_:
      deleteSelection();
      break;
    case Kind::zoomToFit:
      zoomToFit();
      break;
  }
}

void Workspace::togglePlay() {
  if (playback_->rate() != 0)  // a NaN rate counts as playing
    stopPlayback();
  else
    playback_->play(1);
}

void Workspace::shuttleForward() {
  playback_->play(Shuttle::nextForward(playback_->rate()));
}
void Workspace::shuttleReverse() {
  playback_->play(Shuttle::nextReverse(playback_->rate()));
}
void Workspace::stopPlayback() {
  // The timeline follows the playhead one turn after it moved; the frame of a tick just before
  // the stop is followed now, while the direction is still known, or it stays off screen.
  followPlayhead();
  playback_->stop();
}

void Workspace::step(std::int64_t frames) {
  playback_->stop();
  playback_->seek(editor_->playheadFrame() + frames);
}

void Workspace::goToPreviousCut() {
  playback_->stop();
  playback_->seek(index_.previousCut(editor_->playheadFrame()).value_or(0));
}

void Workspace::goToNextCut() {
  playback_->stop();
  const auto cut = index_.nextCut(editor_->playheadFrame());
  if (!cut) return;
  playback_->seek(std::min(*cut, lastFrame()));
}

void Workspace::goToStart() {
  playback_->stop();
  playback_->seek(0);
}

void Workspace::goToEnd() {
  playback_->stop();
  playback_->seek(lastFrame());
}

void Workspace::seek(std::int64_t frame) {
  playback_->seek(frame);
}

void Workspace::toggleLoopPlayback() {
  preferences_.setLoopPlayback(!preferences_.loopPlayback());
  playback_->updateLooping();
}

void Workspace::toggleFrameNumbers() {
  preferences_.setShowFrameNumbers(!preferences_.showFrameNumbers());
}

void Workspace::toggleSnapping() {
  preferences_.setSnapping(!preferences_.snapping());
  preferences_.flush();
}

void Workspace::setMonitorZoom(MonitorZoom zoom) {
  editor_->setMonitorZoom(zoom);
}

void Workspace::setMonitorQuality(MonitorQuality quality) {
  preferences_.setMonitorQuality(quality);
  // A still frame is not rendered again by itself: show the new scale at once, also when the
  // quality stays.
  playback_->requestFrame(editor_->playheadFrame(), true);
}

}  // namespace quorvale::app
