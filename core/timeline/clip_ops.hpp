#pragma once

// The operations behind every edit of the timeline and the bin. Each changes the caller's copy
// of a project and returns only what the caller needs to update its selection; none fails,
// reports or reads anything but the project (adding assets also resolves paths on disk).
// Identifiers that name nothing are ignored, positions outside the timeline are clamped, and
// an operation that changes nothing leaves the project's lists shared with their source, so
// comparing the result with the old project stays cheap and finds no change.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/base/cow_list.hpp"
#include "core/base/frame_rate.hpp"
#include "core/base/uuid.hpp"
#include "core/model/clip.hpp"
#include "core/model/media_asset.hpp"
#include "core/model/motion.hpp"
#include "core/model/project.hpp"
#include "core/model/sequence_settings.hpp"
#include "core/model/transition.hpp"
#include "core/timeline/clip_scope.hpp"
#include "core/timeline/random_source.hpp"
#include "core/timeline/retime_mode.hpp"
#include "core/timeline/sort_key.hpp"

namespace quorvale::ClipOps {

// --- Adding and arranging -------------------------------------------------------------------

// Appends the assets whose file is not yet in the project (nor earlier in the batch), in the
// given order, and returns them. Files are told apart by their canonical path, so a photo
// reached through a symbolic link to one already imported is skipped; identifiers play no part.
std::vector<MediaAsset> addAssets(std::span<const MediaAsset> assets, Project& project);

// A new clip of the asset with the sequence's defaults: a fresh identifier, the default length,
// no fit of its own, identity framing, no motion, neutral colour, the default transition when
// automatic transitions are on, no caption.
Clip makeClip(const Uuid& assetID, const SequenceSettings& sequence);

// The automatic motion preset for a clip at timeline position `position`: none, the alternate
// cycle entry position mod 4, or a random moving preset other than `previous`.
MotionPreset autoMotionPreset(MotionStyle style, std::size_t position,
                              std::optional<MotionPreset> previous, RandomSource random);

// Inserts one new clip per identifier that names an asset (a repeated identifier gives one clip
// per occurrence), as one run at `index` clamped into 0...clip count, with automatic motion for
// each clip's position. Returns the new clips' identifiers in timeline order.
std::vector<Uuid> insertClips(std::span<const Uuid> assetIDs, std::int64_t index, Project& project);
std::vector<Uuid> insertClips(std::span<const Uuid> assetIDs, std::int64_t index,
                              RandomSource random, Project& project);
// Insertion after the last clip.
std::vector<Uuid> appendClips(std::span<const Uuid> assetIDs, Project& project);

// Removes the assets and every clip that shows one of them; everything else keeps its order.
void removeAssets(const std::unordered_set<Uuid>& assetIDs, Project& project);

// Ripple delete; returns how many clips were removed.
std::int64_t deleteClips(const std::unordered_set<Uuid>& clipIDs, Project& project);

// Moves the clips, as one block in their timeline order, to the drop slot (slot k lies before
// clip k of the timeline before the move; clamped into 0...clip count). True when the order of
// clips changed.
bool moveClips(const std::unordered_set<Uuid>& clipIDs, std::int64_t dropSlot, Project& project);

// Puts a copy with a fresh identifier directly after each clip; returns the copies' identifiers
// in timeline order.
std::vector<Uuid> duplicateClips(const std::unordered_set<Uuid>& clipIDs, Project& project);

// Reorder the clips in scope among the positions they occupy; clips out of scope stay put.
void sortClips(SortKey key, bool ascending, const ClipScope& scope, Project& project);
void reverseClips(const ClipScope& scope, Project& project);
void shuffleClips(const ClipScope& scope, RandomSource random, Project& project);

// A uniform Fisher–Yates shuffle driven by the given source (the same generator state gives
// the same order).
template <class T>
std::vector<T> shuffled(std::vector<T> items, RandomSource random) {
  for (std::size_t i = items.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.below(i));
    if (j != i - 1) std::swap(items[i - 1], items[j]);
  }
  return items;
}

// --- Durations, settings and retiming -------------------------------------------------------

// Every clip in scope gets max(1, frames).
void setDuration(std::int64_t frames, const ClipScope& scope, Project& project);

// Spreads the total over the clips in scope: the first (total mod n) clips get one frame more
// than the others, and every clip keeps at least one frame.
void fitToDuration(std::int64_t totalFrames, const ClipScope& scope, Project& project);

// Spreads the soundtrack's playable length (after its trim, in whole frames) over all clips.
// False, changing nothing, without a soundtrack, without clips or without a playable frame.
bool fitToAudio(Project& project);

// Sets (or, with none, removes) the outgoing transition of every clip in scope except the
// last clip of the timeline, whose transition never plays.
void applyTransition(const std::optional<Transition>& transition, const ClipScope& scope,
                     Project& project);

void applyMotion(MotionPreset preset, double amount, Easing easing, const ClipScope& scope,
                 Project& project);

// Motion by a style, counting positions among the clips in scope only: none, the alternate
// cycle, or random presets that never repeat the previous clip's in scope. The amount is
// brought into 0...1 (NaN gives 0).
void applyMotionStyle(MotionStyle style, double amount, Easing easing, const ClipScope& scope,
                      RandomSource random, Project& project);

namespace detail {
// A slot between clips brought into 0...count.
constexpr std::size_t clampedSlot(std::int64_t index, std::size_t count) {
  if (index <= 0) return 0;
  if (static_cast<std::uint64_t>(index) >= count) return count;
  return static_cast<std::size_t>(index);
}

// The timeline positions of the clips in scope, in order.
std::vector<std::size_t> positionsInScope(const ClipScope& scope, const CowList<Clip>& clips);

// Stores the element only when it differs, so unchanged storage stays shared.
template <class T>
bool storeIfChanged(CowList<T>& list, std::size_t i, T value) {
  if (list[i] == value) return false;
  list.set(i, std::move(value));
  return true;
}
}  // namespace detail

// Runs `change(Clip&)` on every clip in scope, in timeline order.
template <class Change>
void updateClips(const ClipScope& scope, Project& project, Change&& change) {
  for (std::size_t i = 0; i < project.clips.size(); ++i) {
    if (!scope.contains(project.clips[i].id)) continue;
    Clip edited = project.clips[i];
    change(edited);
    detail::storeIfChanged(project.clips, i, std::move(edited));
  }
}

// Sets the sequence's rate. Keeping durations converts every length to the nearest whole
// frames at the new rate (halves up); clips are converted by their cumulative ends so rounding
// does not add up along the timeline, and every clip keeps at least one frame.
void retime(const FrameRate& rate, RetimeMode mode, Project& project);

}  // namespace quorvale::ClipOps
