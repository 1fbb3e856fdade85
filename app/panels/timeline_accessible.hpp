#pragma once

// The timeline canvas to assistive technology: a group named "Timeline" whose elements are
// its clips in order, each followed by the transition at its end, and then the soundtrack.
// A clip reads its photo's file name and, as its description, its number, start and length;
// clips and transitions carry the selected state and are pressed to select them, as a click
// does, and the accessible focus follows the timeline's selection anchor.

namespace quorvale::app {

class TimelineCanvasView;

// Installs the interface (once) and keeps the canvas's elements current for listeners.
void watchTimelineAccessibility(TimelineCanvasView* canvas);

}  // namespace quorvale::app
