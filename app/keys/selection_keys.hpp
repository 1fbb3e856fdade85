#pragma once

// What the selection keys do: walk the selection to the neighbouring photo in the media bin or
// clip on the timeline, extend it, toggle one item, move the selected clips one place, and add
// the bin's selected photos. A clip the keys chose is scrolled into view on the timeline (the
// bin's views follow its cursor themselves).

namespace quorvale::app {

class Workspace;

// The one photo before (negative) or after the selected ones in the bin, while the bin is the
// active panel; else the one clip before or after the selected ones on the timeline. With
// nothing selected: the first (forwards) or the last photo, or the clip under the playhead.
void selectAdjacent(Workspace& workspace, int direction);

// Moves the selection keys' cursor one item on (negative: back) and selects from the anchor to
// it, as a Shift-click there does; with no cursor in the list, as selectAdjacent.
void extendSelection(Workspace& workspace, int direction);

// Adds the item the selection keys' cursor is on to the selection, or takes it away.
void toggleSelected(Workspace& workspace);

// The selected clips one place earlier (negative) or later, kept together; nothing moves past
// an end. Whether the timeline changed.
bool moveSelectedClipsBy(Workspace& workspace, int places);
// Whether that move would change the timeline.
bool canMoveSelectedClipsBy(const Workspace& workspace, int places);

// The bin's selected photos at the end of the timeline, while the bin is the active panel,
// which it stays.
void addBinSelectionFromBin(Workspace& workspace);

}  // namespace quorvale::app
