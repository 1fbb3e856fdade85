#pragma once

// How far Auto quality renders below the monitor's size while playing, so that playback holds
// its frame rate on a monitor too large to fill at that rate: the scale halves, down to a
// quarter as Quarter quality renders, while renders take longer than a frame is shown, and
// doubles again once renders at twice the scale (four times the pixels) would still fit with
// room to spare. Four renders are judged together, three of them slow or all of them fast, so
// one slow decode doesn't move it. Pure: the engine hands in each render's time.

#include <cstdint>

namespace quorvale::app {

class AutoRenderScale {
 public:
  static constexpr double lowest = 0.25;
  // Renders measured at one scale before it may move.
  static constexpr std::int64_t rendersPerJudgement = 4;

  // The share of the monitor's size to render at: 1, ½ or ¼.
  double scale() const { return scale_; }

  // One render while playing: how long it took and how long each frame is shown (both in
  // seconds). Returns whether the scale moved.
  bool noteRender(double seconds, double frameSeconds);

  bool operator==(const AutoRenderScale&) const = default;

 private:
  double scale_ = 1.0;
  // Of the renders since the last judgement: all, those too slow for a frame, and those that
  // would fit at twice the scale.
  std::int64_t renders_ = 0;
  std::int64_t slow_ = 0;
  std::int64_t fast_ = 0;
};

}  // namespace quorvale::app
