// The timeline's zoom and scroll: every operation computes a whole new layout and stores it
// only when it differs, so unchanged layouts cause no redraw.

#include <algorithm>
#include <cmath>

#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {
double knownWidth(const EditorState& editor) {
  const double width = editor.timelineViewportWidth();
  return width > 0 ? width : Workspace::unreportedWidth;
}
}  // namespace

TimelineLayout Workspace::fittedLayout() const {
  // An empty timeline is fitted as if it were one frame long.
  return TimelineLayout::fitting(std::max<std::int64_t>(index_.totalFrames(), 1),
                                 knownWidth(*editor_), fitLeadingInset, fitTrailingInset);
}

TimelineLayout Workspace::zoomedToFitLayout() const {
  TimelineLayout layout = fittedLayout();
  // Only the scale is capped, so a very short project is not stretched across the whole panel; the
  // rest of the fitted layout stays.
  layout.pixelsPerFrame = std::min(static_cast<double>(layout.pixelsPerFrame), largestFittedScale);
  return layout;
}

void Workspace::zoomToFit() {
  editor_->setLayout(zoomedToFitLayout());
  if (editor_->timelineViewportWidth() > 0) editor_->setHasFittedTimeline(true);
}

TimelineLayout Workspace::clampedLayout(const TimelineLayout& layout) const {
  return layout.clamped(index_.totalFrames(), knownWidth(*editor_), clampTrailingRoom);
}

void Workspace::zoomTimeline(double factor, double anchorX) {
  const TimelineLayout& current = editor_->layout();
  editor_->setLayout(clampedLayout(current.zoomedBy(factor, anchorX)));
}

void Workspace::scrollTimeline(double dx) {
  TimelineLayout layout = editor_->layout();
  const double scroll = layout.scrollX + dx;
  // The finite check has to come first: std::max(NaN, 0.0) returns NaN. An infinite or NaN sum
  // scrolls back to the start.
  layout.scrollX = std::isfinite(scroll) ? std::max(scroll, 0.0) : 0.0;
  editor_->setLayout(clampedLayout(layout));
}

void Workspace::setZoomSliderPosition(double position) {
  // The slider's low end is the fitted scale, but at most 1: a fit of 0.2 gives 0.2, a fit of 3
  // gives 1. zoomSliderPosition must use the same low end, or the slider would not match the scale
  // it set.
  const double low = std::min(1.0, static_cast<double>(fittedLayout().pixelsPerFrame));
  const double scale = TimelineLayout::pixelsPerFrameForZoom(position, low);
  editor_->setLayout(clampedLayout(editor_->layout().zoomed(scale, zoomAnchorX())));
}

double Workspace::zoomSliderPosition() const {
  const double low = std::min(1.0, static_cast<double>(fittedLayout().pixelsPerFrame));
  return TimelineLayout::zoomPosition(editor_->layout().pixelsPerFrame, low);
}

// Zooming holds the playhead in place while it is in view, and the middle of the view otherwise:
// at width 800, a playhead at x 1000 gives 400.
double Workspace::zoomAnchorX() const {
  const TimelineLayout& layout = editor_->layout();
  const double x = layout.xOfFrame(editor_->playheadFrame());
  if (x >= 0 && x <= knownWidth(*editor_)) return x;
  const double width = editor_->timelineViewportWidth();
  return width > 0 ? width / 2 : unreportedWidth / 2;
}

void Workspace::setTimelineViewportWidth(double width) {
  // Written as a negation so that NaN is turned away along with zero and negative widths.
  if (!(width > 0)) return;
  // A skipped width is not stored, so small changes add up against the last stored one until they
  // pass the threshold.
  if (std::abs(width - editor_->timelineViewportWidth()) <= widthChangeThreshold) return;
  // A timeline that shows its fit for the old width (a new panel, a resized window) fits the
  // width it has now; one the user zoomed or scrolled keeps its scale.
  const bool showsFit = !editor_->hasFittedTimeline() || editor_->layout() == zoomedToFitLayout();
  // Stored only after showsFit is worked out, because zoomedToFitLayout reads the stored width and
  // must still see the old one there.
  editor_->setTimelineViewportWidth(width);
  if (showsFit)
    zoomToFit();
  else
    editor_->setLayout(clampedLayout(editor_->layout()));
}

void Workspace::followPlayhead() {
  const double rate = playback_->rate();
  const double width = editor_->timelineViewportWidth();
  // At rate 0 there is no direction to follow, which is why stopPlayback calls this before it
  // stops the playback.
  if (rate == 0 || !(width > 0)) return;
  const TimelineLayout followed = editor_->layout().followingPlayhead(
      editor_->playheadFrame(), rate > 0, width, playheadMargin);
  editor_->setLayout(clampedLayout(followed));
}

void Workspace::revealClip(std::int64_t clipIndex) {
  const double width = editor_->timelineViewportWidth();
  // An index outside the clips, or a width not yet reported, leaves the layout as it is.
  if (clipIndex < 0 || clipIndex >= index_.clipCount() || !(width > 0)) return;
  const TimelineLayout revealed =
      editor_->layout().revealing(index_.startFrame(clipIndex), width, playheadMargin);
  editor_->setLayout(clampedLayout(revealed));
}

void Workspace::zoomIn() {
  zoomTimeline(zoomInStep, zoomAnchorX());
}
void Workspace::zoomOut() {
  zoomTimeline(zoomOutStep, zoomAnchorX());
}

}  // namespace quorvale::app
