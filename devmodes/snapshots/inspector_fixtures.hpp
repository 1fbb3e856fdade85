#pragma once

// The edits the inspector scenes make on their workspaces before the picture: each one undo
// step named "Setup" (none when it changes nothing), made through the workspace's own edit
// path, plus the selection or tab the scene shows.

#include "app/workspace/workspace.hpp"

namespace quorvale::devmodes::snapshots {

// The 22nd clip timed, framed, moved, coloured, with a push out and a caption, selected, the
// playhead one frame inside it.
void setUpClipScene(app::Workspace& workspace);
// The 5th to 9th clips selected, differing in length, motion, scale, look and caption.
void setUpMixedScene(app::Workspace& workspace);
// A 12-frame wipe after the 12th clip, selected.
void setUpTransitionScene(app::Workspace& workspace);
// Fades of 12 and 24 frames; the Sequence tab.
void setUpSequenceScene(app::Workspace& workspace);
// The soundtrack trimmed, quieter and faded in; the Audio tab.
void setUpAudioScene(app::Workspace& workspace);
// A burn-in at the top left and a text watermark at the bottom right; the Overlays tab.
void setUpOverlaysScene(app::Workspace& workspace);

}  // namespace quorvale::devmodes::snapshots
