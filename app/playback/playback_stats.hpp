#pragma once

#include <algorithm>
#include <cstdint>

namespace quorvale::app {

// The figures of one play run, for the monitor's performance checks.
struct PlaybackStats {
  std::int64_t dueFrames = 0;        // frames that should have been shown since the run began
  std::int64_t presentedFrames = 0;  // frames shown while playing (rendered or still)
  std::int64_t renders = 0;          // renders completed while playing
  double renderSeconds = 0.0;        // their total time, request to result
  double elapsed = 0.0;              // length of the run, written when it stops

  std::int64_t droppedFrames() const {
    return std::max<std::int64_t>(0, dueFrames - presentedFrames);
  }
  bool operator==(const PlaybackStats&) const = default;
};

}  // namespace quorvale::app
