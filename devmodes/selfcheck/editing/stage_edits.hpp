#pragma once

// The fixed edits the editing stages hand to the workspace's own operations, the parts of
// the fresh project two of them start from, and the small questions they ask of the result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/pixel_size.hpp"
#include "core/base/uuid.hpp"
#include "core/model/clip.hpp"
#include "core/model/overlay_settings.hpp"
#include "core/model/project.hpp"
#include "core/model/sequence_settings.hpp"
#include "core/model/soundtrack.hpp"

namespace quorvale::devmodes::stage_edits {

// --- Clips ---------------------------------------------------------------------------------
// A dragged exposure kept within −3 … 3; a value that is no number gives −3.
double clampedExposure(double dragged);
void setExposure(Clip& clip, double dragged);
void setScale(Clip& clip, double scale);
void setLook(Clip& clip, Look look);
void setMotion(Clip& clip, MotionPreset preset, double amount);  // eased in and out
void setSaturation(Clip& clip, double saturation);
// A push of 4 frames, upward.
void setPushTransition(Clip& clip);
void setTransitionLength(Transition& transition);  // 2 frames
// A cross-dissolve of 2 frames to the left.
Transition setupTransition();

// The caption a typed keystroke leaves: the clip's caption with the new text, or a new one
// (bottom, 0.12, white, backed) when it had none.
void typeCaptionText(Clip& clip, const std::string& text);
// A whole caption replaced at once: bottom, 0.05, white, backed.
Caption wholeCaption(const std::string& text);

// --- Sequence, soundtrack and overlays -------------------------------------------------------
void blurBackground(SequenceSettings& sequence);  // radius 0.05, dim 0.35
void noFadeIn(SequenceSettings& sequence);
void trimSoundtrack(Soundtrack& soundtrack);  // 0.5 s into the file
void largerBurnIn(OverlaySettings& overlay);  // size 0.08 when there is a burn-in

// --- A fresh project ---------------------------------------------------------------------------
// 1920 × 1080 at 30 fps, as the model makes new settings.
SequenceSettings defaultSequence();
OverlaySettings noOverlays();
// No media, no soundtrack, no grants; MP4 H.264 at high quality.
Project freshProject();

// --- Queries -----------------------------------------------------------------------------------
std::vector<Uuid> clipIDs(const std::vector<Clip>& clips);
std::vector<Clip> fullyDesaturatedClips(const std::vector<Clip>& clips);
std::vector<MotionPreset> alternateCycleTwice();
bool isPortraitDisplay(std::optional<PixelSize> displayed);
// The typings that went through (no failure text).
std::int64_t successfulTypings(const std::vector<std::optional<std::string>>& results);

}  // namespace quorvale::devmodes::stage_edits
