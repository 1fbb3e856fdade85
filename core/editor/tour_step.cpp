/*
 * Supplies the wording and the preferred callout sides for each step of the guided tour. Each
 * lookup is a switch over the step, and a value that matches no enumerator falls through to an
 * empty result. The returned views and spans refer to string literals and constant arrays that
 * live as long as the program, so callers may keep them without copying.
 */
#include "core/editor/tour_step.hpp"

namespace quorvale {
namespace {

using enum CalloutEdge;

// The order in these lists is the preference, since placeCallout takes the first side with room. A
// side left out is never tried, so a timeline callout that fits neither above nor below goes over
// its target.
constexpr std::array<CalloutEdge, 3> mediaEdges{trailing, bottom, top};
constexpr std::array<CalloutEdge, 2> timelineEdges{top, bottom};
constexpr std::array<CalloutEdge, 4> programEdges{bottom, trailing, leading, top};
constexpr std::array<CalloutEdge, 3> inspectorEdges{leading, bottom, top};
constexpr std::array<CalloutEdge, 2> exportEdges{bottom, leading};

}  // namespace

std::string_view title(TourStep step) {
  switch (step) {
    case TourStep::media:
      return "Your photos live here";
    case TourStep::timeline:
      return "The timeline is your video";
    case TourStep::program:
      return "Watch it play";
    case TourStep::inspector:
      return "Fine-tune what you select";
    case TourStep::export_:
      return "Make the movie";
  }
  return {};
}

std::string_view text(TourStep step) {
  switch (step) {
    case TourStep::media:
      // Adjacent literals are joined without a separator, so each piece has to carry its own space
      // at the break.
      return "Drop images or folders here, or press Ctrl+I. Double-click a photo, or drag it to "
             "the "
             "timeline, to use it.";
    case TourStep::timeline:
      return "Photos play left to right. Drag a clip to move it, or drag its right edge to hold it "
             "longer.";
    case TourStep::program:
      return "This is the finished frame, exactly as it will export. Space plays and pauses; J, K "
             "and L "
             "shuttle.";
    case TourStep::inspector:
      return "Framing, motion, colour and transitions for the selected clips. The Sequence tab "
             "sets size, "
             "frame rate and defaults.";
    case TourStep::export_:
      return "Save an MP4, a QuickTime movie or a GIF. You'll see the file size before you start.";
  }
  return {};
}

std::span<const CalloutEdge> calloutEdges(TourStep step) {
  switch (step) {
    case TourStep::media:
      return mediaEdges;
    case TourStep::timeline:
      return timelineEdges;
    case TourStep::program:
      return programEdges;
    case TourStep::inspector:
      return inspectorEdges;
    case TourStep::export_:
      return exportEdges;
  }
  // With an empty span placeCallout tries no side and uses its inside fallback.
  return {};
}

}  // namespace quorvale
