#pragma once

// The program monitor's commands that change the sequence's shape or the guides preference,
// over the window's workspace: the match offer taken or declined, any chosen canvas size, and
// the safe-area guides switched.

#include <QString>

#include <cstdint>

namespace quorvale::app {

class Workspace;

namespace MonitorCommands {

// Marks the size as chosen and drops the match offer (even when the size stays), then gives the
// sequence that size (each side even, within the canvas limits) as one undo step named `name`;
// nothing is registered when the size was already that.
void setCanvasSize(Workspace& workspace, std::int64_t width, std::int64_t height,
                   const QString& name);

// Keeps the current shape: drops the offer and makes no new one for this window. No undo step.
void dismissMatchSuggestion(Workspace& workspace);

// Flips the safe-area guides preference (stored under "monitor.safeAreaGuides").
void toggleSafeAreaGuides(Workspace& workspace);

}  // namespace MonitorCommands
}  // namespace quorvale::app
