// Adding media to the bin and new clips to the timeline.

#include <string>
#include <unordered_set>

#include "core/base/canonical_path.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::ClipOps {

std::vector<MediaAsset> addAssets(std::span<const MediaAsset> assets, Project& project) {
  // One set holds the paths of the project and of the batch so far, so a single insert both tests
  // a file and records it for the assets that follow.
  std::unordered_set<std::string> known;
  known.reserve(project.assets.size() + assets.size());
  for (const MediaAsset& asset : project.assets) known.insert(canonicalPath(asset.path));
  std::vector<MediaAsset> accepted;
  for (const MediaAsset& asset : assets)
    if (known.insert(canonicalPath(asset.path)).second) accepted.push_back(asset);
  // Only accepted assets are pushed. With none, the list is never written to and stays shared with
  // its source.
  for (const MediaAsset& asset : accepted) project.assets.push_back(asset);
  return accepted;
}

Clip makeClip(const Uuid& assetID, const SequenceSettings& sequence) {
  return Clip{
      .id = Uuid::random(),
      .assetID = assetID,
      .durationFrames = sequence.defaultClipFrames.value(),
      .fit = std::nullopt,
      .transform = ClipTransform::identity(),
      .motion = Motion::none(),
      .adjust = ColorAdjust::neutral(),
      .transitionOut =
          sequence.autoTransition ? std::optional(sequence.defaultTransition) : std::nullopt,
      .caption = std::nullopt,
  };
}

MotionPreset autoMotionPreset(MotionStyle style, std::size_t position,
                              std::optional<MotionPreset> previous, RandomSource random) {
  switch (style) {
    case MotionStyle::none:
      return MotionPreset::none;
    case MotionStyle::alternate:
      // Wraps round the cycle: with 4 entries, position 7 takes entry 3.
      return alternateCycle()[position % alternateCycle().size()];
    case MotionStyle::random: {
      // A previous preset of `none` isn't a moving one, so it excludes nothing; a moving one
      // leaves one candidate fewer. The list must not be empty when the index is drawn below.
      std::vector<MotionPreset> candidates;
      for (MotionPreset preset : movingPresets())
        if (preset != previous) candidates.push_back(preset);
      return candidates[static_cast<std::size_t>(random.below(candidates.size()))];
    }
  }
  return MotionPreset::none;
}

std::vector<Uuid> insertClips(std::span<const Uuid> assetIDs, std::int64_t index,
                              RandomSource random, Project& project) {
  if (assetIDs.empty()) return {};
  std::unordered_set<Uuid> known;
  known.reserve(project.assets.size());
  for (const MediaAsset& asset : project.assets) known.insert(asset.id);

  const SequenceSettings& sequence = project.sequence;
  const std::size_t slot = detail::clampedSlot(index, project.clips.size());
  std::optional<MotionPreset> previous;
  // The first new clip is compared with the clip just before the slot. The clip after the run
  // isn't looked at, so the last new preset may equal its preset.
  if (slot > 0) previous = project.clips[slot - 1].motion.preset;

  std::vector<Clip> made;
  std::vector<Uuid> madeIDs;
  for (const Uuid& assetID : assetIDs) {
    // Skipped before anything is counted, so an unknown identifier leaves no gap: at slot 2, a
    // known, an unknown and a known one give clips at positions 2 and 3.
    if (!known.contains(assetID)) continue;
    Clip clip = makeClip(assetID, sequence);
    if (sequence.autoMotion != MotionStyle::none) {
      // The position on the timeline, not the count in the batch, picks the preset.
      const MotionPreset preset =
          autoMotionPreset(sequence.autoMotion, slot + made.size(), previous, random);
      clip.motion = Motion{preset, sequence.autoMotionAmount.value(), Easing::easeInOut};
    }
    // Carried on to the next new clip, so that random presets differ within the run as well as at
    // its start.
    previous = clip.motion.preset;
    madeIDs.push_back(clip.id);
    made.push_back(std::move(clip));
  }
  // Returning before the list is assigned keeps its storage shared when no identifier named an
  // asset.
  if (made.empty()) return {};

  // The new order is built aside, as the clips before the slot, the new run and the rest, then
  // assigned in one step. The project's own clips are copied because other projects may share
  // their storage; the new ones can be moved.
  std::vector<Clip> clips;
  clips.reserve(project.clips.size() + made.size());
  clips.insert(clips.end(), project.clips.begin(),
               project.clips.begin() + static_cast<std::ptrdiff_t>(slot));
  clips.insert(clips.end(), std::make_move_iterator(made.begin()),
               std::make_move_iterator(made.end()));
  clips.insert(clips.end(), project.clips.begin() + static_cast<std::ptrdiff_t>(slot),
               project.clips.end());
  project.clips.assign(std::move(clips));
  return madeIDs;
}

std::vector<Uuid> insertClips(std::span<const Uuid> assetIDs, std::int64_t index,
                              Project& project) {
  return insertClips(assetIDs, index, RandomSource::system(), project);
}

std::vector<Uuid> appendClips(std::span<const Uuid> assetIDs, Project& project) {
  // The clip count is the slot after the last clip, so nothing needs clamping here.
  return insertClips(assetIDs, static_cast<std::int64_t>(project.clips.size()), project);
}

}  // namespace quorvale::ClipOps
