#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/model/clip.hpp"
#include "core/model/transition.hpp"
#include "core/timeline/frame_range.hpp"

namespace quorvale {

// One cut's transition as it plays: the outgoing clip's transition fitted between the two
// clips around the cut. Its window takes at most half of each clip, so the windows of the two
// cuts around one clip never overlap and a frame lies in at most one transition.
struct CutTransition {
  std::int64_t cutIndex = 0;  // the outgoing clip; the cut lies before clip cutIndex + 1
  std::int64_t cutFrame = 0;  // the first frame of the incoming clip
  Transition transition{};    // kind and direction as requested, length as played
  std::int64_t requestedFrames = 0;
  std::int64_t framesBefore = 0;  // taken from the end of the outgoing clip
  std::int64_t framesAfter = 0;   // taken from the start of the incoming clip, the cut included

  // The fitted transition at one cut, or nothing when none plays there (the outgoing clip has
  // no transition, or either clip is a single frame long). The length that plays is the
  // requested one limited to an even room of twice the shorter half; an odd length puts its
  // extra frame after the cut.
  static std::optional<CutTransition> make(std::int64_t cutIndex, std::int64_t cutFrame,
                                           const Clip& outgoing, const Clip& incoming);

  std::int64_t length() const;
  // The half-open window of frames the transition plays over.
  FrameRange frameRange() const;
  // True when the clips around the cut were too short for the requested length.
  bool isShortened() const { return length() < requestedFrames; }

  bool operator==(const CutTransition&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::CutTransition> {
  std::size_t operator()(const quorvale::CutTransition& c) const noexcept;
};
