/*
 * Fits the outgoing clip's requested transition into the room around a cut and splits it into
 * frames before and after. make() fixes both shares; length() and frameRange() derive from them,
 * saturating so that a cut near the integer limit does not wrap.
 */
#include "core/timeline/cut_transition.hpp"

#include <algorithm>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"

namespace quorvale {

std::optional<CutTransition> CutTransition::make(std::int64_t cutIndex, std::int64_t cutFrame,
                                                 const Clip& outgoing, const Clip& incoming) {
  if (!outgoing.transitionOut) return std::nullopt;
  const Transition& requested = *outgoing.transitionOut;
  const std::int64_t r = requested.durationFrames;
  // Durations are at least 1, so the room (at most twice a half) never overflows.
  const std::int64_t room = 2 * std::min(outgoing.durationFrames / 2, incoming.durationFrames / 2);
  // Clips of 10 and 7 frames leave a room of 6: a request for 12 plays 6, while a request for 5
  // stays 5 and splits into 2 and 3.
  const std::int64_t length = std::min(room, r);
  if (length < 1) return std::nullopt;

  CutTransition cut;
  cut.cutIndex = cutIndex;
  cut.cutFrame = cutFrame;
  cut.transition = requested;
  cut.transition.durationFrames = length;
  cut.requestedFrames = r;
  cut.framesBefore = length / 2;
  cut.framesAfter = length - cut.framesBefore;
  return cut;
}

std::int64_t CutTransition::length() const {
  return saturatingAdd(framesBefore, framesAfter);
}

FrameRange CutTransition::frameRange() const {
  return {saturatingSub(cutFrame, framesBefore), saturatingAdd(cutFrame, framesAfter)};
}

}  // namespace quorvale

std::size_t std::hash<quorvale::CutTransition>::operator()(
    const quorvale::CutTransition& c) const noexcept {
  return quorvale::hashValues(c.cutIndex, c.cutFrame, c.transition, c.requestedFrames,
                              c.framesBefore, c.framesAfter);
}
