#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "core/editor/selection_logic.hpp"
#include "core/editor/timeline_layout.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale {

// What one press, drag and release of the mouse in the timeline means: scrubbing along the
// ruler, selecting clips, reordering the selection, trimming a clip's right edge or selecting
// a transition. A press on a trim handle trims only once it moves; released where it was, it
// selects the clip like a press on its body, so a click selects at every zoom. The gesture decides
// from where the press lands and the modifier held, and turns each mouse event into effects that
// the caller carries out in order; it edits nothing itself. A new gesture is idle; begin replaces
// whatever press was in progress.
class TimelineGesture {
 public:
  // A move of at least this many points from the press starts a reorder or a trim.
  static constexpr double dragThreshold = 3;

  // Phases. Doubles compare exactly.
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  // Pressed on the body of clip `index` at `startX`, not yet moved far enough to reorder.
  struct PressedClip {
    std::int64_t index = 0;
    double startX = 0;
    bool selectOnRelease = false;  // a plain press on a selected clip narrows on release
    bool canDrag = false;
    bool operator==(const PressedClip&) const = default;
  };
  // Pressed on the trim handle of clip `index` (`length` frames long) at `startX`, not yet
  // moved far enough to trim; a release here selects the clip with `modifier`.
  struct PressedHandle {
    std::int64_t index = 0;
    std::int64_t length = 0;
    double startX = 0;
    SelectionLogic::Modifier modifier = SelectionLogic::Modifier::none;
    bool operator==(const PressedHandle&) const = default;
  };
  struct Reordering {
    std::int64_t dropIndex = 0;  // the insertion slot under the pointer
    bool operator==(const Reordering&) const = default;
  };
  struct Trimming {
    std::int64_t index = 0;
    std::int64_t original = 0;  // the clip's length when the press began
    double startX = 0;
    std::int64_t current = 0;  // the length last reported
    bool operator==(const Trimming&) const = default;
  };
  struct Scrubbing {
    std::int64_t lastFrame = 0;
    bool operator==(const Scrubbing&) const = default;
  };
  // A press that does nothing more until it ends.
  struct Inert {
    bool operator==(const Inert&) const = default;
  };
  using Phase =
      std::variant<Idle, PressedClip, PressedHandle, Reordering, Trimming, Scrubbing, Inert>;

  // Where the press landed, as the timeline view sees it.
  struct Region {
    enum class Kind { clipLane, ruler, other };
    Kind kind = Kind::other;
    double yFraction = 0;  // within the clip lane, 0 at its top edge; 0 for the others

    static constexpr Region clipLane(double yFraction) { return {Kind::clipLane, yFraction}; }
    static constexpr Region ruler() { return {Kind::ruler, 0}; }
    static constexpr Region other() { return {Kind::other, 0}; }
    constexpr bool operator==(const Region&) const = default;
  };

  // Effects, for the caller to carry out in order.
  // Apply a click to the selection (SelectionLogic::apply); no index is a click on nothing.
  struct Select {
    std::optional<std::int64_t> clipIndex;
    SelectionLogic::Modifier modifier = SelectionLogic::Modifier::none;
    bool operator==(const Select&) const = default;
  };
  struct SelectTransition {
    std::int64_t cut = 0;
    bool operator==(const SelectTransition&) const = default;
  };
  struct Scrub {
    std::int64_t frame = 0;
    bool operator==(const Scrub&) const = default;
  };
  struct BeginReorder {
    bool operator==(const BeginReorder&) const = default;
  };
  // Show the drop indicator at the slot.
  struct ReorderTarget {
    std::int64_t dropIndex = 0;
    bool operator==(const ReorderTarget&) const = default;
  };
  // Move the selected clips to the slot as one edit and hide the indicator.
  struct CommitReorder {
    std::int64_t dropIndex = 0;
    bool operator==(const CommitReorder&) const = default;
  };
  // Hide the indicator; nothing moves.
  struct CancelReorder {
    bool operator==(const CancelReorder&) const = default;
  };
  // Start a trim of the clip: one undo step for the whole drag.
  struct BeginTrim {
    std::int64_t clipIndex = 0;
    bool operator==(const BeginTrim&) const = default;
  };
  struct Trim {
    std::int64_t clipIndex = 0;
    std::int64_t duration = 0;
    bool operator==(const Trim&) const = default;
  };
  // End the trim, keeping the new length.
  struct EndTrim {
    bool operator==(const EndTrim&) const = default;
  };
  // End the trim and restore the length the clip had before.
  struct CancelTrim {
    bool operator==(const CancelTrim&) const = default;
  };
  using Effect = std::variant<Select, SelectTransition, Scrub, BeginReorder, ReorderTarget,
                              CommitReorder, CancelReorder, BeginTrim, Trim, EndTrim, CancelTrim>;
  using Effects = std::vector<Effect>;

  // Tells whether the clip at an index is selected now.
  using IsSelected = std::function<bool(std::int64_t clipIndex)>;

  const Phase& phase() const { return phase_; }
  bool isEditing() const;

  // Mouse down. `snapDistance` is in points (nothing while snapping is off).
  Effects begin(Region region, double x, SelectionLogic::Modifier modifier,
                const TimelineIndex& index, const TimelineLayout& layout,
                const IsSelected& isSelected, std::optional<double> snapDistance);
  // Mouse dragged.
  Effects drag(double x, const TimelineIndex& index, const TimelineLayout& layout,
               std::optional<double> snapDistance);
  // Mouse up; the gesture becomes idle.
  Effects end();
  // Escape or a lost mouse; the gesture becomes idle.
  Effects cancel();

  // The frame a scrub at x shows: the frame under x, clamped into the timeline, or the
  // nearest cut within `snapDistance` points (capped at the last frame).
  static std::int64_t scrubFrame(double x, const TimelineIndex& index, const TimelineLayout& layout,
                                 std::optional<double> snapDistance);

 private:
  Phase phase_ = Idle{};
};

}  // namespace quorvale
