#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/cow_list.hpp"
#include "core/model/clip.hpp"
#include "core/timeline/cut_transition.hpp"
#include "core/timeline/frame_range.hpp"

namespace quorvale {

// The read-only view of a clip list that every consumer of the timeline works from: where each
// clip starts, how long the whole timeline is, and which transition plays at each cut. Built
// in one pass and never edited; a changed clip list gets a new index. It keeps its own copy of
// the clips (shared, not copied, when built from a CowList), so it goes on describing the
// clips it was built from after they are edited.
//
// Frames count from 0 at the start of the first clip. Sums of lengths saturate at the 64-bit
// limit instead of overflowing; clips starting beyond it are zero frames long. Every lookup
// by frame is a bisection over the start frames.
class TimelineIndex {
 public:
  TimelineIndex() = default;
  explicit TimelineIndex(CowList<Clip> clips);
  explicit TimelineIndex(std::span<const Clip> clips);

  const CowList<Clip>& clips() const { return clips_; }
  std::int64_t clipCount() const { return static_cast<std::int64_t>(starts_.size()); }
  // starts()[i] is the first frame of clip i.
  const std::vector<std::int64_t>& starts() const { return starts_; }
  std::int64_t totalFrames() const { return totalFrames_; }
  // Entry j is the cut between clip j and clip j + 1; absent where no transition plays.
  const std::vector<std::optional<CutTransition>>& cuts() const { return cuts_; }

  // The frames of clip i. An index below 0 answers as for the start of the timeline and one
  // past the last clip as for its end (an empty range there), so a stale index never reads
  // outside the lists.
  std::int64_t startFrame(std::int64_t clipIndex) const;
  std::int64_t endFrame(std::int64_t clipIndex) const;
  FrameRange clipRange(std::int64_t clipIndex) const;

  // cuts()[cutIndex], or nothing for an index outside the cut list.
  std::optional<CutTransition> cutTransition(std::int64_t cutIndex) const;

  // The clip under the frame once it is clamped into the timeline; nothing only when the
  // timeline is empty.
  std::optional<std::int64_t> clipIndex(std::int64_t frame) const;
  // The clip whose range holds the frame; nothing outside 0..<totalFrames.
  std::optional<std::int64_t> clipIndexContaining(std::int64_t frame) const;
  // The transition whose window holds the frame, if any.
  std::optional<CutTransition> transitionWindow(std::int64_t frame) const;
  // The frames over which clip i is on screen: its own range widened by its share of the
  // transitions at either end. Nothing for an index outside the clip list.
  std::optional<FrameRange> visibleRange(std::int64_t clipIndex) const;

  // The clip boundaries: every start followed by totalFrames ([0] for an empty timeline).
  std::vector<std::int64_t> cutFrames() const;
  // The greatest boundary strictly below the frame and the smallest strictly above it.
  std::optional<std::int64_t> previousCut(std::int64_t frame) const;
  std::optional<std::int64_t> nextCut(std::int64_t frame) const;
  // The boundary nearest to the fractional position x when it lies within `distance` frames
  // (inclusive); on equal distances the boundary below wins. Nothing for a non-finite x.
  std::optional<std::int64_t> snapFrame(double x, double distance) const;

 private:
  void build();
  // The greatest i with starts[i] <= frame, for a frame inside the timeline.
  std::int64_t clipAtFrameInside(std::int64_t frame) const;

  CowList<Clip> clips_;
  std::vector<std::int64_t> starts_;
  std::int64_t totalFrames_ = 0;
  std::vector<std::optional<CutTransition>> cuts_;
};

}  // namespace quorvale
