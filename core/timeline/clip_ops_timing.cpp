// Clip lengths, settings applied over a scope, and retiming on a frame-rate change.

#include <algorithm>

#include "core/base/numeric.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::ClipOps {

namespace {

// q = total div n and r = total mod n (truncating); the first r clips carry one frame more.
void spread(std::int64_t totalFrames, const std::vector<std::size_t>& positions, Project& project) {
  if (positions.empty()) return;
  const auto n = static_cast<std::int64_t>(positions.size());
  const std::int64_t q = totalFrames / n;
  const std::int64_t r = totalFrames % n;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::int64_t frames = static_cast<std::int64_t>(i) < r ? saturatingAdd(q, 1) : q;
    Clip clip = project.clips[positions[i]];
    clip.durationFrames = frames;
    detail::storeIfChanged(project.clips, positions[i], std::move(clip));
  }
}

}  // namespace

void setDuration(std::int64_t frames, const ClipScope& scope, Project& project) {
  updateClips(scope, project, [&](Clip& clip) { clip.durationFrames = frames; });
}

void fitToDuration(std::int64_t totalFrames, const ClipScope& scope, Project& project) {
  spread(totalFrames, detail::positionsInScope(scope, project.clips), project);
}

bool fitToAudio(Project& project) {
  if (!project.soundtrack || project.clips.empty()) return false;
  // Loop, mute and fades play no part: only the length after the trim counts.
  const std::int64_t frames =
      project.sequence.frameRate.framesForSeconds(project.soundtrack->playableSeconds());
  if (frames <= 0) return false;
  spread(frames, detail::positionsInScope(ClipScope::all(), project.clips), project);
  return true;
}

void applyTransition(const std::optional<Transition>& transition, const ClipScope& scope,
                     Project& project) {
  const std::size_t count = project.clips.size();
  if (count < 2) return;
  // The last clip has no cut after it, so its transition is never set or removed.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (!scope.contains(project.clips[i].id)) continue;
    Clip clip = project.clips[i];
    clip.transitionOut = transition;
    detail::storeIfChanged(project.clips, i, std::move(clip));
  }
}

void applyMotion(MotionPreset preset, double amount, Easing easing, const ClipScope& scope,
                 Project& project) {
  const Motion motion{preset, amount, easing};
  updateClips(scope, project, [&](Clip& clip) { clip.motion = motion; });
}

void applyMotionStyle(MotionStyle style, double amount, Easing easing, const ClipScope& scope,
                      RandomSource random, Project& project) {
  const double clampedAmount = clamped(amount, 0.0, 1.0);
  std::size_t counter = 0;
  std::optional<MotionPreset> previous;
  updateClips(scope, project, [&](Clip& clip) {
    // Positions count only the clips in scope, so a style spans a selection evenly.
    const MotionPreset preset = autoMotionPreset(style, counter, previous, random);
    clip.motion = Motion{preset, clampedAmount, easing};
    previous = preset;
    ++counter;
  });
}

void retime(const FrameRate& rate, RetimeMode mode, Project& project) {
  const FrameRate old = project.sequence.frameRate;
  if (rate == old) return;
  project.sequence.frameRate = rate;
  if (mode == RetimeMode::frameCounts) return;

  const auto conv = [&](std::int64_t frames) { return old.convertFrames(frames, rate); };
  // Converting each clip's end rather than its length keeps rounding from adding up along the
  // timeline: 48 clips of 3 frames at 24 fps last 180 frames at 30 fps, not 48 × 4.
  std::int64_t oldEnd = 0;
  std::int64_t newEnd = 0;
  for (std::size_t i = 0; i < project.clips.size(); ++i) {
    Clip clip = project.clips[i];
    oldEnd = saturatingAdd(oldEnd, clip.durationFrames);
    const std::int64_t end = std::max(saturatingAdd(newEnd, 1), conv(oldEnd));
    clip.durationFrames = saturatingSub(end, newEnd);
    newEnd = end;
    if (clip.transitionOut)
      clip.transitionOut->durationFrames =
          std::max<std::int64_t>(1, conv(clip.transitionOut->durationFrames));
    detail::storeIfChanged(project.clips, i, std::move(clip));
  }

  SequenceSettings& sequence = project.sequence;
  sequence.defaultClipFrames = std::max<std::int64_t>(1, conv(sequence.defaultClipFrames));
  sequence.defaultTransition.durationFrames =
      std::max<std::int64_t>(1, conv(sequence.defaultTransition.durationFrames));
  sequence.fadeInFrames = std::max<std::int64_t>(0, conv(sequence.fadeInFrames));
  sequence.fadeOutFrames = std::max<std::int64_t>(0, conv(sequence.fadeOutFrames));
}

}  // namespace quorvale::ClipOps
