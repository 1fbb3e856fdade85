#pragma once

// The single-key commands the key router hands to a window's workspace.

#include <cstdint>

namespace quorvale::app {

struct WorkspaceCommand {
  enum class Kind {
    step,
    togglePlay,
    shuttleReverse,
    stop,
    shuttleForward,
    previousCut,
    nextCut,
    start,
    end,
    delete_,
    zoomToFit,
  };

  Kind kind = Kind::stop;
  std::int64_t frames = 0;  // only for `step`: negative goes backwards

  static constexpr WorkspaceCommand step(std::int64_t frames) { return {Kind::step, frames}; }
  static constexpr WorkspaceCommand of(Kind kind) { return {kind, 0}; }

  bool operator==(const WorkspaceCommand&) const = default;
};

}  // namespace quorvale::app
