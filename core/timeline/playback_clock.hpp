#pragma once

#include <cstdint>
#include <functional>

#include "core/base/clamping.hpp"
#include "core/base/frame_rate.hpp"

namespace quorvale {

// Which frame the monitor shows at a media-clock time. Playback follows the clock from an
// anchor (the playhead and the clock time when playback started or the speed changed), so
// frames that were not rendered in time are skipped instead of slowing playback down.
struct PlaybackClock {
  // The frame to show, and whether playback has run off an end without looping.
  struct Frame {
    std::int64_t frame = 0;
    bool ended = false;

    bool operator==(const Frame&) const = default;
  };

  std::int64_t anchorFrame = 0;
  // Seconds on the media clock; a non-finite anchor would make every answer meaningless, so
  // it reads as 0 like the rate.
  Finite anchorTime;
  // 1 forwards, -1 backwards, 2 double speed, 0 paused; a non-finite rate is stored as 0.
  Finite rate;
  FrameRate frameRate;
  AtLeast<0> totalFrames;
  bool loops = false;

  // The frame to show at `time`. A time before the anchor counts as the anchor time, and a
  // non-finite time answers the anchor (limited to the timeline) without ending.
  Frame frame(double time) const;
  // The clock time of the next frame boundary after `time`: infinity while paused. Always
  // later than a finite `time`, even where the boundaries are too close for doubles to tell.
  double nextTickTime(double time) const;

  bool operator==(const PlaybackClock&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::PlaybackClock> {
  std::size_t operator()(const quorvale::PlaybackClock& clock) const noexcept;
};
