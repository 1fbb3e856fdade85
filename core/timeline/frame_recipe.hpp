#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/model/clip.hpp"
#include "core/model/overlay_settings.hpp"
#include "core/model/project.hpp"
#include "core/model/sequence_settings.hpp"
#include "core/model/transition.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale {

// One clip as it appears in a frame: which clip, a copy of it, and how far its motion has run.
struct ClipSample {
  std::int64_t clipIndex = 0;
  Clip clip;
  double motionProgress = 0.0;  // 0...1

  bool operator==(const ClipSample&) const = default;
};

// What one output frame shows, without any pixels. The monitor and every exporter render from
// it, so they agree frame for frame.
struct FrameRecipe {
  struct Single {
    ClipSample sample;
    bool operator==(const Single&) const = default;
  };
  struct TransitionContent {
    ClipSample from;
    ClipSample to;
    Transition transition;  // as it plays: the clamped length at this cut
    double progress = 0.0;  // taken at the middle of each frame, never 0 or 1
    bool operator==(const TransitionContent&) const = default;
  };
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  using Content = std::variant<Single, TransitionContent, Empty>;

  std::int64_t frame = 0;
  Content content = Empty{};
  double fade = 1.0;  // 1 is the full picture, 0 fully faded
  std::optional<std::int64_t> ownerClipIndex;
  // Present only when the frame looks exactly like every other frame of its clip with a key:
  // consumers may reuse an earlier picture instead of rendering again.
  std::optional<std::int64_t> staticKey;

  static FrameRecipe make(std::int64_t frame, const TimelineIndex& index,
                          const SequenceSettings& sequence, const OverlaySettings& overlay);
  static FrameRecipe make(std::int64_t frame, const Project& project);
  // Whether a frame with `key` looks exactly like the frame before it, whose key was
  // `previousKey`, so that its picture can be reused.
  static bool repeats(const std::optional<std::int64_t>& key,
                      const std::optional<std::int64_t>& previousKey) {
    return key && key == previousKey;
  }
  // The first frame after `frame` whose static key may differ from its key: the next clip
  // boundary, transition window edge or fade edge. Every frame before it has `frame`'s key.
  static std::int64_t staticKeyHoldsUntil(std::int64_t frame, const TimelineIndex& index,
                                          const SequenceSettings& sequence);
  static double fadeLevel(std::int64_t frame, std::int64_t totalFrames, std::int64_t fadeInFrames,
                          std::int64_t fadeOutFrames);

  std::vector<const ClipSample*> samples() const;

  bool operator==(const FrameRecipe&) const = default;
};

}  // namespace quorvale
