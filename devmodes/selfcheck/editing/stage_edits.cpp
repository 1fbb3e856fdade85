/*
 * Small functions that change one model value in place, build a whole one, or answer a question
 * about a result. The stages pass the changing ones to workspace operations, which supply the
 * object and record the undo step, so nothing here knows about the workspace. Several stages
 * compare results with the same constants, so a value changed here must be changed in their checks
 * as well.
 */
#include "devmodes/selfcheck/editing/stage_edits.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale::devmodes::stage_edits {

// NaN needs its own branch: it compares false with both bounds, so std::clamp would hand it back
// unchanged. A drag to 5.0 gives 3.0.
double clampedExposure(double dragged) {
  if (std::isnan(dragged)) return -3.0;
  return std::clamp(dragged, -3.0, 3.0);
}

void setExposure(Clip& clip, double dragged) {
  clip.adjust.exposure = clampedExposure(dragged);
}

void setScale(Clip& clip, double scale) {
  clip.transform.scale = scale;
}

void setLook(Clip& clip, Look look) {
  clip.adjust.look = look;
}

void setMotion(Clip& clip, MotionPreset preset, double amount) {
  clip.motion = Motion{preset, amount, Easing::easeInOut};
}

void setSaturation(Clip& clip, double saturation) {
  clip.adjust.saturation = saturation;
}

void setPushTransition(Clip& clip) {
  clip.transitionOut = Transition{TransitionKind::push, 4, Direction::up};
}

void setTransitionLength(Transition& transition) {
  transition.durationFrames = 2;
}

Transition setupTransition() {
  return Transition{TransitionKind::crossDissolve, 2, Direction::left};
}

// An existing caption keeps its position, size and colour, and just the text changes; the defaults
// apply to the first keystroke alone.
void typeCaptionText(Clip& clip, const std::string& text) {
  if (!clip.caption) clip.caption = Caption{"", OverlayPosition::bottom, 0.12, RGBA::white(), true};
  clip.caption->text = text;
}

Caption wholeCaption(const std::string& text) {
  return Caption{text, OverlayPosition::bottom, 0.05, RGBA::white(), true};
}

void blurBackground(SequenceSettings& sequence) {
  sequence.background = Background::blur(0.05, 0.35);
}

void noFadeIn(SequenceSettings& sequence) {
  sequence.fadeInFrames = 0;
}

void trimSoundtrack(Soundtrack& soundtrack) {
  soundtrack.trimInSeconds = 0.5;
}

// Without a burn-in this leaves the overlay as it is and doesn't create one.
void largerBurnIn(OverlaySettings& overlay) {
  if (overlay.burnIn) overlay.burnIn->size = 0.08;
}

SequenceSettings defaultSequence() {
  return SequenceSettings{};
}

OverlaySettings noOverlays() {
  return OverlaySettings{std::nullopt, std::nullopt};
}

Project freshProject() {
  Project project;
  project.schemaVersion = 1;
  project.sequence = defaultSequence();
  project.overlay = noOverlays();
  project.exportSettings = ExportSettings{};
  return project;
}

std::vector<Uuid> clipIDs(const std::vector<Clip>& clips) {
  std::vector<Uuid> ids;
  ids.reserve(clips.size());
  for (const Clip& clip : clips) ids.push_back(clip.id);
  return ids;
}

// Exact comparison works because the stage stores the literal −1.0; a clip left at −0.5 isn't
// found. Order follows the timeline.
std::vector<Clip> fullyDesaturatedClips(const std::vector<Clip>& clips) {
  std::vector<Clip> found;
  std::ranges::copy_if(clips, std::back_inserter(found),
                       [](const Clip& clip) { return clip.adjust.saturation == -1.0; });
  return found;
}

// Repeats the model's own cycle, so four moves become the eight that the first eight clips are
// compared with.
std::vector<MotionPreset> alternateCycleTwice() {
  std::vector<MotionPreset> presets;
  for (int round = 0; round < 2; ++round)
    for (const MotionPreset preset : alternateCycle()) presets.push_back(preset);
  return presets;
}

// False when nothing is displayed, and for a square picture.
bool isPortraitDisplay(std::optional<PixelSize> displayed) {
  return displayed && displayed->width < displayed->height;
}

// An empty optional means success and a text is the failure, so {nullopt, "failed", nullopt}
// counts 2.
std::int64_t successfulTypings(const std::vector<std::optional<std::string>>& results) {
  return std::ranges::count_if(results, [](const auto& result) { return !result.has_value(); });
}

}  // namespace quorvale::devmodes::stage_edits
