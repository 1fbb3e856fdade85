/*
 * Works out what one frame shows: which clips to sample, how far their motion and any transition
 * have run, and the fade level. make() asks the timeline index for the clip owning the frame, then
 * for a transition window over it, and otherwise settles on a single clip. Only that last path can
 * set a static key; staticKeyHoldsUntil() finds the next clip, transition or fade edge.
 */
#include "core/timeline/frame_recipe.hpp"

#include <algorithm>

#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// Dividing by span - 1 puts the last visible frame at exactly 1: over frames 10 to 19, frame 10
// gives 0 and frame 19 gives 9/9. A span below 2 returns early, as the divisor would be 0.
double motionProgress(const TimelineIndex& index, std::int64_t clip, std::int64_t frame) {
  const auto range = index.visibleRange(clip);
  if (!range) return 0.0;
  const std::int64_t span = saturatingSub(range->end, range->start);
  if (span < 2) return 0.0;
  const double progress =
      static_cast<double>(saturatingSub(frame, range->start)) / static_cast<double>(span - 1);
  return clamped(progress, 0.0, 1.0);
}

ClipSample sample(const TimelineIndex& index, std::int64_t clip, std::int64_t frame) {
  return {clip, index.clips()[static_cast<std::size_t>(clip)], motionProgress(index, clip, frame)};
}

bool burnInVariesPerFrame(const OverlaySettings& overlay) {
  if (!overlay.burnIn) return false;
  const std::string& text = overlay.burnIn->templateText;
  return text.find("{frame}") != std::string::npos || text.find("{timecode}") != std::string::npos;
}

}  // namespace

double FrameRecipe::fadeLevel(std::int64_t frame, std::int64_t totalFrames,
                              std::int64_t fadeInFrames, std::int64_t fadeOutFrames) {
  if (totalFrames < 1) return 1.0;
  double level = 1.0;
  const std::int64_t in = std::min(totalFrames, fadeInFrames);
  if (fadeInFrames > 0 && frame < in)
    level = std::min(
        1.0, static_cast<double>(std::max<std::int64_t>(frame, 0)) / static_cast<double>(in));
  const std::int64_t out = std::min(totalFrames, fadeOutFrames);
  if (fadeOutFrames > 0 && frame >= totalFrames - out) {
    const std::int64_t left =
        std::max<std::int64_t>(saturatingSub(saturatingSub(totalFrames, 1), frame), 0);
    level = std::min(level, static_cast<double>(left) / static_cast<double>(out));
  }
  return level;
}

FrameRecipe FrameRecipe::make(std::int64_t frame, const TimelineIndex& index,
                              const SequenceSettings& sequence, const OverlaySettings& overlay) {
  FrameRecipe recipe;
  recipe.frame = frame;
  const std::int64_t total = index.totalFrames();
  recipe.fade = fadeLevel(frame, total, sequence.fadeInFrames, sequence.fadeOutFrames);
  const auto owner = index.clipIndexContaining(frame);
  if (!owner) return recipe;  // outside the timeline: empty

  recipe.ownerClipIndex = *owner;
  if (const auto window = index.transitionWindow(frame)) {
    const std::int64_t cut = window->cutIndex;
    const std::int64_t first = saturatingSub(window->cutFrame, window->framesBefore);
    const std::int64_t length = saturatingAdd(window->framesBefore, window->framesAfter);
    // The half frame samples the middle of each frame, so progress never reaches 0 or 1 inside the
    // window: 6 frames run from 0.5/6 to 5.5/6.
    recipe.content = TransitionContent{
        sample(index, cut, frame), sample(index, cut + 1, frame), window->transition,
        (static_cast<double>(saturatingSub(frame, first)) + 0.5) / static_cast<double>(length)};
    return recipe;
  }

  ClipSample single = sample(index, *owner, frame);
  const Motion& motion = single.clip.motion;
  const bool moving = motion.amount > 0 && motion.preset != MotionPreset::none;
  // A key is set only if nothing changes from frame to frame: full fade level, no motion and no
  // frame number or timecode in the burnt-in text.
  if (recipe.fade >= 1.0 && !moving && !burnInVariesPerFrame(overlay)) recipe.staticKey = *owner;
  recipe.content = Single{std::move(single)};
  return recipe;
}

std::int64_t FrameRecipe::staticKeyHoldsUntil(std::int64_t frame, const TimelineIndex& index,
                                              const SequenceSettings& sequence) {
  const std::int64_t next = saturatingAdd(frame, 1);
  const auto owner = index.clipIndexContaining(frame);
  if (!owner) return next;
  const std::int64_t total = index.totalFrames();
  std::int64_t until = index.endFrame(*owner);
  // Edges at or before the frame are already passed and must not pull the result back.
  const auto consider = [&](std::int64_t edge) {
    if (edge > frame) until = std::min(until, edge);
  };
  // Cut i follows clip i, so these are the cuts at the owner's start and end.
  for (const std::int64_t cut : {*owner - 1, *owner}) {
    if (const auto transition = index.cutTransition(cut)) {
      const FrameRange window = transition->frameRange();
      consider(window.start);
      consider(window.end);
    }
  }
  const std::int64_t fadeIn = sequence.fadeInFrames;
  const std::int64_t fadeOut = sequence.fadeOutFrames;
  if (fadeIn > 0) consider(std::min(total, fadeIn));
  if (fadeOut > 0) consider(total - std::min(total, fadeOut));
  return std::max(until, next);
}

FrameRecipe FrameRecipe::make(std::int64_t frame, const Project& project) {
  return make(frame, TimelineIndex(project.clips), project.sequence, project.overlay);
}

// The pointers lead into this recipe's own content, so they hold only while it lives and its
// content is not replaced.
std::vector<const ClipSample*> FrameRecipe::samples() const {
  if (const auto* single = std::get_if<Single>(&content)) return {&single->sample};
  if (const auto* transition = std::get_if<TransitionContent>(&content))
    return {&transition->from, &transition->to};
  return {};
}

}  // namespace quorvale
