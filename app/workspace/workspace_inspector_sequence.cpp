// The sequence side of the inspector's edits: canvas size, frame rate and its retime rule,
// default lengths and fitting the timeline to a duration.

#include <QLocale>
#include <algorithm>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::app {

void WorkspaceInspectorEdits::setCanvasSize(std::int64_t width, std::int64_t height,
                                            const QString& name) {
  Workspace& w = self();
  // Choosing a size, even the current one, answers the match offer.
  w.editor().setSequenceSizeChosen(true);
  w.editor().setMatchSuggestion(std::nullopt);
  // setSize may store other numbers than it is given: 1081 x 0 becomes 1082 x 16. If the stored
  // size ends up equal, no step is added.
  w.apply(name, [&](Project& project) { project.sequence.setSize(PixelSize{width, height}); });
}

void WorkspaceInspectorEdits::useSequencePreset(const SequencePreset& preset) {
  setCanvasSize(preset.width, preset.height,
                QStringLiteral("Use ") + QString::fromStdString(preset.name));
}

void WorkspaceInspectorEdits::matchFirstImage() {
  const auto image = firstImageSize();
  if (!image) return;
  // The longer side of the current canvas is handed over, 1920 for both 1920 x 1080 and 1080 x
  // 1920, so the canvas's orientation doesn't affect the match.
  const SequenceSettings& sequence = self().sequence();
  const PixelSize size = SequencePreset::sizeMatchingImage(
      image->width, image->height, std::max<std::int64_t>(sequence.width, sequence.height));
  setCanvasSize(size.width, size.height, QStringLiteral("Match First Image"));
}

// The first clip's asset decides; the first asset in the project stands in when there are no clips
// or the clip's asset isn't found.
std::optional<PixelSize> WorkspaceInspectorEdits::firstImageSize() {
  Workspace& w = self();
  std::optional<PixelSize> size;
  if (!w.project().clips.empty()) {
    const auto& byID = w.assetsByID();
    if (const auto found = byID.find(w.project().clips.front().assetID); found != byID.end())
      size = found->second.pixelSize();
  }
  if (!size && !w.assets().empty()) size = w.assets().front().pixelSize();
  // Later assets are not tried: a first asset of 4000 x 0 gives no size even when the next one has
  // a full size.
  if (!size || size->width <= 0 || size->height <= 0) return std::nullopt;
  return size;
}

void WorkspaceInspectorEdits::swapCanvasOrientation() {
  const SequenceSettings& sequence = self().sequence();
  // Goes through setCanvasSize, so a swap also counts as choosing a size and clears the match
  // offer.
  setCanvasSize(sequence.height, sequence.width, QStringLiteral("Swap Orientation"));
}

// A mode chosen in the editor wins. Otherwise default clips of half a second or longer keep their
// durations and shorter ones their frame counts: at 24 fps the limit is 12 frames, so 12 keeps
// durations and 11 keeps counts.
RetimeMode WorkspaceInspectorEdits::effectiveRetimeMode() const {
  const Workspace& w = self();
  if (const auto& chosen = w.editor().retimeMode()) return *chosen;
  const SequenceSettings& sequence = w.project().sequence;
  // Computed in floating point, since the limit need not be whole: 29.97 fps gives about 14.985,
  // which 15 frames reach.
  const double halfSecond = static_cast<double>(sequence.frameRate.numerator()) /
                            static_cast<double>(sequence.frameRate.denominator()) * 0.5;
  return static_cast<double>(sequence.defaultClipFrames.value()) >= halfSecond
             ? RetimeMode::durations
             : RetimeMode::frameCounts;
}

void WorkspaceInspectorEdits::changeFrameRate(const FrameRate& rate,
                                              std::optional<RetimeMode> mode) {
  Workspace& w = self();
  const FrameRate old = w.project().sequence.frameRate;
  // Returns before the mode is looked at, so the current rate with another mode neither retimes
  // nor adds a step.
  if (rate == old) return;
  // The mode, the old rate and the playhead are all read before the apply: the automatic mode
  // depends on the project's rate, which the apply replaces. Going from 24 to 30 fps with
  // durations kept, frame 48 is then sought as 60.
  const RetimeMode retime = mode.value_or(effectiveRetimeMode());
  const std::int64_t playhead = w.editor().playheadFrame();
  w.apply(QStringLiteral("Change Frame Rate to %1").arg(QString::fromStdString(rate.description())),
          [&](Project& project) { ClipOps::retime(rate, retime, project); });
  // Keeping durations keeps the playhead at the same time; keeping frame counts, at the
  // same frame.
  w.seek(retime == RetimeMode::durations ? old.convertFrames(playhead, rate) : playhead);
}

void WorkspaceInspectorEdits::applyDefaultDurationToAllClips() {
  Workspace& w = self();
  // Copied out before the apply, so the lambda doesn't read the project it is changing.
  const std::int64_t frames = w.project().sequence.defaultClipFrames;
  w.apply(QStringLiteral("Apply Default Duration to All Clips"),
          [&](Project& project) { ClipOps::setDuration(frames, ClipScope::all(), project); });
}

// True means the timeline is now exactly this long, even if it was before and no step was added.
// False means either nothing was done, for no clips or a length of 0 or less, or the clips were
// fitted but came out longer.
bool WorkspaceInspectorEdits::fitToDuration(std::int64_t frames) {
  Workspace& w = self();
  if (frames <= 0 || w.project().clips.empty()) return false;
  w.apply(QStringLiteral("Fit to Duration"),
          [&](Project& project) { ClipOps::fitToDuration(frames, ClipScope::all(), project); });
  w.zoomToFit();
  // Twelve clips asked into 10 frames end at 12, one frame each, and go on to the warning.
  if (w.project().totalFrames() == frames) return true;
  // Only fewer frames than clips can miss: every clip keeps one frame.
  const QString count = QLocale().toString(static_cast<qlonglong>(w.project().clips.size()));
  // The single arg() call fills both %1 places with the same count.
  w.showStatus(QStringLiteral("%1 clips need at least %1 frames, so the timeline is longer than "
                              "asked. Choose a longer duration or remove clips.")
                   .arg(count)
                   .toStdString(),
               StatusMessage::Kind::warning);
  return false;
}

void WorkspaceInspectorEdits::showFitToDuration() {
  self().editor().setFitToDurationPresented(true);
}

void WorkspaceInspectorEdits::updateSequence(const QString& name, const SequenceEdit& edit) {
  self().apply(name, [&](Project& project) { edit(project.sequence); });
}

}  // namespace quorvale::app
