/*
 * Turns mouse events in the timeline into lists of effects through a small state machine held in
 * phase_. begin() picks the phase from where the press lands, drag() moves a pressed phase on to
 * reordering or trimming once the pointer has gone far enough, and end() or cancel() reads the
 * last phase and returns to idle. Positions are converted by the layout and index passed in with
 * each call, and drag() reports a change only when the slot, length or frame differs from the last
 * one.
 */
#include "core/editor/timeline_gesture.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/overloaded.hpp"

namespace quorvale {

// A press that has not yet passed the drag threshold does not count, and neither does scrubbing.
bool TimelineGesture::isEditing() const {
  return std::holds_alternative<Reordering>(phase_) || std::holds_alternative<Trimming>(phase_);
}

std::int64_t TimelineGesture::scrubFrame(double x, const TimelineIndex& index,
                                         const TimelineLayout& layout,
                                         std::optional<double> snapDistance) {
  const std::int64_t total = index.totalFrames();
  const std::int64_t frame = layout.frameAtX(x, total);
  // Written as a negated comparison so that a NaN distance also turns snapping off. An empty
  // timeline leaves here too, which keeps total - 1 below from going negative.
  if (!snapDistance || !(*snapDistance > 0) || total < 1) return frame;
  // The distance comes in points and the index wants frames: 8 points at 4 pixels per frame is a
  // reach of 2 frames.
  const auto cut = index.snapFrame(layout.positionAtX(x), *snapDistance / layout.pixelsPerFrame);
  // A cut at the very end lies one past the last frame: with 100 frames, a cut at 100 gives 99.
  return cut ? std::min(*cut, total - 1) : frame;
}

TimelineGesture::Effects TimelineGesture::begin(Region region, double x,
                                                SelectionLogic::Modifier modifier,
                                                const TimelineIndex& index,
                                                const TimelineLayout& layout,
                                                const IsSelected& isSelected,
                                                std::optional<double> snapDistance) {
  using Modifier = SelectionLogic::Modifier;
  // The ruler and the area outside the lane are settled here; a press in the clip lane goes on to
  // the hit test below.
  switch (region.kind) {
    case Region::Kind::ruler: {
      const std::int64_t frame = scrubFrame(x, index, layout, snapDistance);
      phase_ = Scrubbing{frame};
      return {Scrub{frame}};
    }
    case Region::Kind::other:
      phase_ = Inert{};
      return {Select{std::nullopt, modifier}};
    case Region::Kind::clipLane:
      break;
  }

  const TimelineHit hit = layout.hitTest(x, region.yFraction, index);
  switch (hit.kind) {
    case TimelineHit::Kind::transition:
      phase_ = Inert{};
      return {SelectTransition{hit.index}};
    case TimelineHit::Kind::empty:
      phase_ = Inert{};
      return {Select{std::nullopt, modifier}};
    case TimelineHit::Kind::trimHandle: {
      // The length at the press is kept, because the trim is later computed from it and not from
      // the clip as already trimmed.
      const std::int64_t length = index.clips()[static_cast<std::size_t>(hit.index)].durationFrames;
      phase_ = PressedHandle{hit.index, length, x, modifier};
      return {};
    }
    case TimelineHit::Kind::clip:
      break;
  }

  const std::int64_t i = hit.index;
  // An empty std::function would throw when called, so without a callback the clip counts as not
  // selected.
  const bool selected = isSelected && isSelected(i);
  switch (modifier) {
    case Modifier::none:
      // A plain press on a selected clip sends nothing yet, so that a drag can carry the whole
      // selection; if no drag follows, end() narrows the selection to this clip.
      if (selected) {
        phase_ = PressedClip{i, x, true, true};
        return {};
      }
      phase_ = PressedClip{i, x, false, true};
      return {Select{i, Modifier::none}};
    case Modifier::toggle:
      // A press that deselects the clip can not drag it.
      phase_ = PressedClip{i, x, false, !selected};
      return {Select{i, Modifier::toggle}};
    case Modifier::extend:
      phase_ = PressedClip{i, x, false, true};
      return {Select{i, Modifier::extend}};
  }
  // Each case above returns, so this is reached only by a modifier value that the switch does not
  // name.
  return {};
}

TimelineGesture::Effects TimelineGesture::drag(double x, const TimelineIndex& index,
                                               const TimelineLayout& layout,
                                               std::optional<double> snapDistance) {
  // The handler is chosen by the current phase. The generic one at the end takes Idle and Inert,
  // where a drag does nothing.
  return std::visit(
      Overloaded{
          [&](const PressedClip& pressed) -> Effects {
            // With a threshold of 3, a press at 100 starts a reorder at 103 or 97. The negated
            // comparison also ignores a NaN position.
            if (!pressed.canDrag || !(std::abs(x - pressed.startX) >= dragThreshold)) return {};
            // Computed before the assignment below, which destroys the phase that `pressed` refers
            // to.
            const std::int64_t slot = layout.dropSlot(x, index);
            phase_ = Reordering{slot};  // `pressed` is not read after this
            return {BeginReorder{}, ReorderTarget{slot}};
          },
          [&](const PressedHandle& pressed) -> Effects {
            if (!(std::abs(x - pressed.startX) >= dragThreshold)) return {};
            const std::int64_t length = layout.trimmedDuration(pressed.length, x - pressed.startX);
            const Trimming trimming{pressed.index, pressed.length, pressed.startX, length};
            phase_ = trimming;  // `pressed` is not read after this
            // The move can pass the threshold and still leave the length unchanged; the trim then
            // begins without a new length, and the first Trim follows when one appears.
            if (length == trimming.original) return {BeginTrim{trimming.index}};
            return {BeginTrim{trimming.index}, Trim{trimming.index, length}};
          },
          [&](const Reordering& reordering) -> Effects {
            const std::int64_t slot = layout.dropSlot(x, index);
            if (slot == reordering.dropIndex) return {};
            phase_ = Reordering{slot};
            return {ReorderTarget{slot}};
          },
          [&](const Trimming& trimming) -> Effects {
            // Measured from the press every time, so rounding never accumulates.
            const std::int64_t length =
                layout.trimmedDuration(trimming.original, x - trimming.startX);
            if (length == trimming.current) return {};
            Trimming next = trimming;
            next.current = length;
            phase_ = next;  // `trimming` is not read after this
            return {Trim{next.index, length}};
          },
          [&](const Scrubbing& scrubbing) -> Effects {
            const std::int64_t frame = scrubFrame(x, index, layout, snapDistance);
            if (frame == scrubbing.lastFrame) return {};
            phase_ = Scrubbing{frame};
            return {Scrub{frame}};
          },
          [](const auto&) -> Effects { return {}; },
      },
      phase_);
}

TimelineGesture::Effects TimelineGesture::end() {
  // The effects are built before the phase is reset, since they read their values from it. A scrub
  // adds nothing here because its frames were already reported.
  Effects effects = std::visit(Overloaded{
                                   [](const PressedClip& pressed) -> Effects {
                                     if (!pressed.selectOnRelease) return {};
                                     return {Select{pressed.index, SelectionLogic::Modifier::none}};
                                   },
                                   [](const PressedHandle& pressed) -> Effects {
                                     // begin() sent no selection for a handle, so the click takes
                                     // effect here with the modifier held at the press.
                                     return {Select{pressed.index, pressed.modifier}};
                                   },
                                   [](const Reordering& reordering) -> Effects {
                                     return {CommitReorder{reordering.dropIndex}};
                                   },
                                   [](const Trimming&) -> Effects { return {EndTrim{}}; },
                                   [](const auto&) -> Effects { return {}; },
                               },
                               phase_);
  phase_ = Idle{};
  return effects;
}

// Undoes a reorder or trim in progress. A press that had not become a drag gives no effect, so its
// pending selection is dropped, while one already sent by begin() stands.
TimelineGesture::Effects TimelineGesture::cancel() {
  Effects effects = std::visit(Overloaded{
                                   [](const Reordering&) -> Effects { return {CancelReorder{}}; },
                                   [](const Trimming&) -> Effects { return {CancelTrim{}}; },
                                   [](const auto&) -> Effects { return {}; },
                               },
                               phase_);
  phase_ = Idle{};
  return effects;
}

}  // namespace quorvale
