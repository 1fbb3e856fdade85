/*
 * Plays scripted mouse gestures on a TimelineGesture and checks the effects it returns. A script
 * pairs each press, move, release or Escape with the exact effects expected from it, and run()
 * feeds the steps in order to one fresh gesture, so what a step should give depends on the steps
 * before it. The gesture changes no clips itself: it gets the timeline index and layout with each
 * press and move, and answers with effects such as Select, Scrub or Trim. Two tests also call it
 * directly, one to gather the effects of a whole click, the other to compare phases.
 */
#include "core/editor/timeline_gesture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace {

using G = TimelineGesture;
using Modifier = SelectionLogic::Modifier;
using Region = G::Region;

// Readable effects for failure messages.
std::string describe(const G::Effects& effects) {
  std::ostringstream out;
  for (const auto& effect : effects) {
    // The lambda is compiled once per effect type, so the branches must be if constexpr: a member
    // such as cut or dropIndex exists in some of the types and would not compile for the others.
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          // The types are tested one after another and whatever is left prints as cancelTrim, so a
          // new effect type needs its own branch before the final else.
          if constexpr (std::is_same_v<E, G::Select>)
            out << "select(" << (e.clipIndex ? std::to_string(*e.clipIndex) : "none") << ", "
                << static_cast<int>(e.modifier) << ") ";
          else if constexpr (std::is_same_v<E, G::SelectTransition>)
            out << "selectTransition(" << e.cut << ") ";
          else if constexpr (std::is_same_v<E, G::Scrub>)
            out << "scrub(" << e.frame << ") ";
          else if constexpr (std::is_same_v<E, G::ReorderTarget>)
            out << "reorderTarget(" << e.dropIndex << ") ";
          else if constexpr (std::is_same_v<E, G::CommitReorder>)
            out << "commitReorder(" << e.dropIndex << ") ";
          else if constexpr (std::is_same_v<E, G::BeginTrim>)
            out << "beginTrim(" << e.clipIndex << ") ";
          else if constexpr (std::is_same_v<E, G::Trim>)
            out << "trim(" << e.clipIndex << ", " << e.duration << ") ";
          else if constexpr (std::is_same_v<E, G::BeginReorder>)
            out << "beginReorder ";
          else if constexpr (std::is_same_v<E, G::CancelReorder>)
            out << "cancelReorder ";
          else if constexpr (std::is_same_v<E, G::EndTrim>)
            out << "endTrim ";
          else
            out << "cancelTrim ";
        },
        effect);
  }
  // Entries end in a space, so one scrub reads "[scrub(10) ]" and no effects read "[]".
  return "[" + out.str() + "]";
}

// Mouse events of a script.
struct Press {
  // The region carries the height within the lane, which decides between a transition and a clip;
  // x alone is in points.
  Region region;
  double x;
  Modifier modifier = Modifier::none;
};
struct Move {
  double x;
};
// A release has no position because end() takes none: the gesture finishes with what the last move
// gave it. To let go somewhere else, a script needs a Move there first.
struct Release {};
struct Escape {};
using Event = std::variant<Press, Move, Release, Escape>;

struct Step {
  Event event;
  // The whole answer to this one event, in order. An empty list is a check too: the event must
  // cause nothing.
  G::Effects expected;
};

struct Script {
  const char* what;
  // Clip indices that count as selected for the whole script. Select effects are not applied to
  // this set, so a script with several presses would still see the selection it started with.
  std::set<std::int64_t> selected;
  // In points, and handed to both begin() and drag(). With nullopt there is no snapping.
  std::optional<double> snapDistance;
  std::vector<Step> steps;
};

// The transition belongs to the clip before the cut: clipOf(24, 2) followed by another clip plays
// 2 frames of transition where the first one ends. Without a second argument the cut is plain.
Clip clipOf(std::int64_t frames, std::optional<std::int64_t> transitionFrames = std::nullopt) {
  Clip clip{.durationFrames = frames};
  if (transitionFrames) clip.transitionOut = Transition{.durationFrames = *transitionFrames};
  return clip;
}

// Takes the timeline and the layout from the caller, so the same step list works at any zoom. The
// gesture starts idle and lives for one script.
void run(const Script& script, const TimelineIndex& index, const TimelineLayout& layout) {
  SCOPED_TRACE(script.what);
  G gesture;
  const G::IsSelected isSelected = [&](std::int64_t i) { return script.selected.contains(i); };
  for (std::size_t n = 0; n < script.steps.size(); ++n) {
    // Counts from 0, so "step 2" in a failure is the third entry of the script's list.
    SCOPED_TRACE(testing::Message() << "step " << n);
    const Step& step = script.steps[n];
    // std::visit needs the same result type from every branch, hence the spelled-out return type.
    const G::Effects effects = std::visit(
        [&](const auto& event) -> G::Effects {
          using E = std::decay_t<decltype(event)>;
          if constexpr (std::is_same_v<E, Press>)
            return gesture.begin(event.region, event.x, event.modifier, index, layout, isSelected,
                                 script.snapDistance);
          else if constexpr (std::is_same_v<E, Move>)
            return gesture.drag(event.x, index, layout, script.snapDistance);
          else if constexpr (std::is_same_v<E, Release>)
            return gesture.end();
          else
            return gesture.cancel();
        },
        step.event);
    // EXPECT rather than ASSERT, so the remaining steps still run and report. After one wrong step
    // the later failures may just follow from it, so read the first one first.
    EXPECT_EQ(effects, step.expected)
        << describe(effects) << " instead of " << describe(step.expected);
    // Both events must leave the gesture idle whatever it was doing, even if it was idle already,
    // as with a release that follows an Escape.
    if (std::holds_alternative<Release>(step.event) || std::holds_alternative<Escape>(step.event)) {
      EXPECT_EQ(gesture.phase(), G::Phase{G::Idle{}});
    }
  }
}

// Three 24-frame clips at 4 points per frame from x = 0: clip i spans x 96 i ... 96 i + 96, a
// 2-frame transition plays at the first cut (x 96), none at the second (x 192), and the
// timeline ends at frame 72 (x 288). Clip 0's trim handle covers x 88 ... 96.
const TimelineIndex threeClips =
    TimelineIndex(std::vector<Clip>{clipOf(24, 2), clipOf(24), clipOf(24)});
// The arguments are points per frame, scroll and inset. With the last two at 0, x is simply 4
// times the frame.
const TimelineLayout fourPointsPerFrame{4, 0, 0};
// A height of 0.7 lies below the band in which transitions are hit, so presses with this region
// land on clip bodies, trim handles or empty space.
const Region lane = Region::clipLane(0.7);

TEST(TimelineGesture, PressesOnClipsSelectAndDragsReorder) {
  // All presses here miss the trim handles. A drag starts 3 points from the press, and the drop
  // slot changes at a clip's midpoint: x 43 is frame 10.75, before clip 0's midpoint at 12, so
  // slot 0; x 150 is frame 37.5, past clip 1's midpoint at 36, so slot 2. Move 151 gives the same
  // slot and reports nothing. A plain press on a selected clip holds its Select back until the
  // release, because selecting at once would break up the selection being dragged.
  const Script scripts[] = {
      {"a plain press on a selected clip narrows the selection on release",
       {0, 1, 2},
       std::nullopt,
       {{Press{lane, 40}, {}}, {Release{}, {G::Select{0, Modifier::none}}}}},
      {"a drag of 3 points reorders the selection and keeps it whole",
       {0, 1, 2},
       std::nullopt,
       {{Press{lane, 40}, {}},
        {Move{42.9}, {}},
        {Move{43}, {G::BeginReorder{}, G::ReorderTarget{0}}},
        {Move{150}, {G::ReorderTarget{2}}},
        {Move{151}, {}},
        {Release{}, {G::CommitReorder{2}}}}},
      {"the threshold holds to the left too, and Escape moves nothing",
       {},
       std::nullopt,
       {{Press{lane, 40}, {G::Select{0, Modifier::none}}},
        {Move{37.1}, {}},
        {Move{37}, {G::BeginReorder{}, G::ReorderTarget{0}}},
        {Escape{}, {G::CancelReorder{}}},
        {Release{}, {}}}},
      {"a toggle press that deselects a clip can not drag it",
       {0},
       std::nullopt,
       {{Press{lane, 40, Modifier::toggle}, {G::Select{0, Modifier::toggle}}},
        {Move{140}, {}},
        {Release{}, {}}}},
      {"a toggle press on an unselected clip can drag it",
       {},
       std::nullopt,
       {{Press{lane, 40, Modifier::toggle}, {G::Select{0, Modifier::toggle}}},
        {Move{60}, {G::BeginReorder{}, G::ReorderTarget{1}}},
        {Release{}, {G::CommitReorder{1}}}}},
      {"an extending press selects and can drag",
       {2},
       std::nullopt,
       {{Press{lane, 100, Modifier::extend}, {G::Select{1, Modifier::extend}}},
        {Move{300}, {G::BeginReorder{}, G::ReorderTarget{3}}},
        {Release{}, {G::CommitReorder{3}}}}},
      {"a reorder past either end targets the first or the last slot",
       {},
       std::nullopt,
       {{Press{lane, 40}, {G::Select{0, Modifier::none}}},
        {Move{-50}, {G::BeginReorder{}, G::ReorderTarget{0}}},
        {Move{1000}, {G::ReorderTarget{3}}},
        {Move{-1e300}, {G::ReorderTarget{0}}},
        {Release{}, {G::CommitReorder{0}}}}},
      {"Escape while pressed on a clip does nothing, nor does the release after it",
       {0, 1},
       std::nullopt,
       {{Press{lane, 40}, {}}, {Escape{}, {}}, {Release{}, {}}}},
  };
  for (const Script& script : scripts) run(script, threeClips, fourPointsPerFrame);
}

TEST(TimelineGesture, TrimsMeasureFromThePress) {
  // The new length is the length at the press plus the distance from the press, rounded to whole
  // frames, and never below 1. Move -108 is 200 points left of 92, or -50 frames, so 24 - 50 is
  // raised to 1. The handle at the end of the timeline reaches 4 points beyond x 288, which is why
  // a press at 291 still takes clip 2. Selecting waits for a release without a drag, so a trim
  // leaves the selection alone.
  const Script scripts[] = {
      {"a trim reports each new length once",
       {},
       std::nullopt,
       {{Press{lane, 92}, {}},
        {Move{82}, {G::BeginTrim{0}, G::Trim{0, 21}}},  // -2.5 frames round to -3
        {Move{86}, {G::Trim{0, 22}}},                   // -1.5 to -2
        {Move{85.6}, {}},                               // -1.6 to -2 again
        {Move{-108}, {G::Trim{0, 1}}},
        {Move{-500}, {}},
        {Move{92}, {G::Trim{0, 24}}},
        {Release{}, {G::EndTrim{}}}}},
      {"Escape during a trim restores the length",
       {},
       std::nullopt,
       {{Press{lane, 92}, {}},
        {Move{100}, {G::BeginTrim{0}, G::Trim{0, 26}}},
        {Escape{}, {G::CancelTrim{}}},
        {Release{}, {}}}},
      {"the handle past the end of the last clip trims it",
       {},
       std::nullopt,
       {{Press{lane, 291}, {}},
        {Move{299}, {G::BeginTrim{2}, G::Trim{2, 26}}},
        {Release{}, {G::EndTrim{}}}}},
      {"a move short of 3 points is no trim yet, and its release selects the clip",
       {1},
       std::nullopt,
       {{Press{lane, 92}, {}},
        {Move{94.9}, {}},
        {Move{89.1}, {}},
        {Release{}, {G::Select{0, Modifier::none}}}}},
      {"a trim that comes back to the press keeps the length and selects nothing",
       {},
       std::nullopt,
       {{Press{lane, 92}, {}},
        {Move{95}, {G::BeginTrim{0}, G::Trim{0, 25}}},  // 3 points are a trim
        {Move{92}, {G::Trim{0, 24}}},
        {Release{}, {G::EndTrim{}}}}},
      {"Escape on a handle before it moves does nothing",
       {},
       std::nullopt,
       {{Press{lane, 92}, {}}, {Escape{}, {}}, {Release{}, {}}}},
  };
  for (const Script& script : scripts) run(script, threeClips, fourPointsPerFrame);
}

// A click lands on a clip whatever its width: at Zoom to Fit a long timelapse draws clips a
// few points wide, where the trim handle takes the clip's right third. Three clips of 11 or 32
// frames at half a point per frame are 5.5 or 16 points wide; each press is in the middle
// clip's left, middle or right third.
TEST(TimelineGesture, AClickWithoutADragSelectsTheClipAtEveryWidth) {
  const TimelineLayout halfPointPerFrame{0.5, 0, 0};
  struct Width {
    std::int64_t frames;
    double points;
  };
  // Both widths are under 24 points, so the handle is a third of the clip instead of its full 8
  // points: about 1.8 and 5.3. The closing drag moves 5 points, which is 10 frames at this scale.
  for (const Width width : {Width{11, 5.5}, Width{32, 16}}) {
    const TimelineIndex clips(
        std::vector<Clip>{clipOf(width.frames), clipOf(width.frames), clipOf(width.frames)});
    // Clip 1 begins where clip 0 ends, and clip 0 is exactly one width long.
    const double left = width.points;
    // The press positions below are computed from this edge, so the test stops here if it is
    // wrong.
    ASSERT_EQ(halfPointPerFrame.xOfFrame(clips.startFrame(1)), left);
    for (const double third : {0.0, 1.0, 2.0}) {
      // The middle of each third: for the 16-point clip, which starts at x 16, that is about 18.7,
      // 24 and 29.3. The last one falls on the trim handle, the other two on the body.
      const double x = left + width.points * (third + 0.5) / 3;
      SCOPED_TRACE(testing::Message() << width.points << " points wide, third " << third);
      struct Click {
        const char* what;
        std::set<std::int64_t> selected;
        Modifier modifier;
        // Points moved between press and release. It must stay under the 3 points that start a
        // drag. On the narrow clip a press at about 10.1 jitters to 11.1, already over clip 2, and
        // clip 1 must still be the one selected.
        double jitter;
      };
      const Click clicks[] = {
          {"a plain click", {}, Modifier::none, 0},
          {"a plain click on a selected clip narrows to it", {0, 1}, Modifier::none, 0},
          {"a toggling click", {}, Modifier::toggle, 0},
          {"an extending click", {2}, Modifier::extend, 0},
          {"a click that jitters a point", {}, Modifier::none, 1},
      };
      for (const Click& click : clicks) {
        // Whichever of press and release selects, the clip is selected once, with the
        // click's modifier.
        SCOPED_TRACE(click.what);
        G gesture;
        const G::IsSelected isSelected = [&](std::int64_t i) { return click.selected.contains(i); };
        // The effects of press, move and release go into one list, so a clip selected twice, or
        // not at all, fails the comparison just like a wrong modifier.
        G::Effects all = gesture.begin(lane, x, click.modifier, clips, halfPointPerFrame,
                                       isSelected, std::nullopt);
        for (G::Effect& e : gesture.drag(x + click.jitter, clips, halfPointPerFrame, std::nullopt))
          all.push_back(e);
        for (G::Effect& e : gesture.end()) all.push_back(e);
        EXPECT_EQ(all, (G::Effects{G::Select{1, click.modifier}})) << describe(all);
      }
    }
    // A drag from the handle still trims.
    run({"a drag from the handle trims",
         {},
         std::nullopt,
         {{Press{lane, left + width.points * 5 / 6}, {}},
          {Move{left + width.points * 5 / 6 + 5}, {G::BeginTrim{1}, G::Trim{1, width.frames + 10}}},
          {Release{}, {G::EndTrim{}}}}},
        clips, halfPointPerFrame);
  }
}

TEST(TimelineGesture, RulerPressesScrubAndSnapToCuts) {
  // Without snapping, the frame is the position rounded down: x 93 is 23.25, so frame 23. With 8
  // points of snapping the cut at x 96 is near enough and gives frame 24. The timeline has 72
  // frames, so 71 is the highest frame a scrub may report, even when the pointer snaps to the end.
  // Scripts that stop without a release leave the gesture scrubbing, which is fine because the
  // next script gets a new one.
  const Script scripts[] = {
      {"scrubs stay inside the timeline and report each frame once",
       {},
       std::nullopt,
       {{Press{Region::ruler(), -20}, {G::Scrub{0}}},
        {Move{1000}, {G::Scrub{71}}},
        {Move{2000}, {}},
        {Move{41}, {G::Scrub{10}}},
        {Release{}, {}}}},
      {"within the snap distance the cut wins",
       {},
       8.0,
       {{Press{Region::ruler(), 93}, {G::Scrub{24}}},  // 3 points from the cut
        {Move{100}, {}},                               // 4 points after it: still the cut
        {Move{110}, {G::Scrub{27}}},                   // 14 points: too far
        {Move{290}, {G::Scrub{71}}},                   // the end snaps to the last frame
        {Release{}, {}}}},
      {"without snapping the frame under the pointer",
       {},
       std::nullopt,
       {{Press{Region::ruler(), 93}, {G::Scrub{23}}}}},
      {"a snap distance of 0 is no snapping",
       {},
       0.0,
       {{Press{Region::ruler(), 93}, {G::Scrub{23}}}}},
      {"a broken snap distance is no snapping",
       {},
       std::numeric_limits<double>::quiet_NaN(),
       {{Press{Region::ruler(), 93}, {G::Scrub{23}}}}},
  };
  for (const Script& script : scripts) run(script, threeClips, fourPointsPerFrame);
}

TEST(TimelineGesture, OtherPressesSelectOnceAndThenRest) {
  // These presses settle everything at once, so the moves after them do nothing, even the one from
  // empty space onto clip 0. At height 0.2, x 97 is 1 point from the transition at x 96 and hits
  // it, while x 193 is next to a cut without one and falls through to clip 2. In the last script
  // the trim gets neither EndTrim nor CancelTrim: the caller sees only the new press's Scrub.
  const Script scripts[] = {
      {"a press on a transition only selects it",
       {},
       std::nullopt,
       {{Press{Region::clipLane(0.2), 97}, {G::SelectTransition{0}}},
        {Move{150}, {}},
        {Release{}, {}}}},
      {"a press on the plain cut's top band hits the clip",
       {},
       std::nullopt,
       {{Press{Region::clipLane(0.2), 193}, {G::Select{2, Modifier::none}}}}},
      {"a press on empty lane space clears the selection",
       {1},
       std::nullopt,
       {{Press{lane, 400}, {G::Select{std::nullopt, Modifier::none}}},
        {Move{40}, {}},
        {Release{}, {}}}},
      {"an extending press on empty space passes its modifier on",
       {1},
       std::nullopt,
       {{Press{lane, 400, Modifier::extend}, {G::Select{std::nullopt, Modifier::extend}}}}},
      {"a press outside the lane and ruler",
       {1},
       std::nullopt,
       {{Press{Region::other(), 40, Modifier::toggle}, {G::Select{std::nullopt, Modifier::toggle}}},
        {Move{100}, {}},
        {Release{}, {}}}},
      {"a new press replaces the one in progress without ending it",
       {},
       std::nullopt,
       {{Press{lane, 92}, {}},
        {Move{100}, {G::BeginTrim{0}, G::Trim{0, 26}}},
        {Press{Region::ruler(), 40}, {G::Scrub{10}}},
        {Release{}, {}}}},
  };
  for (const Script& script : scripts) run(script, threeClips, fourPointsPerFrame);
}

TEST(TimelineGesture, PhasesTellWhetherAnEditIsRunning) {
  G gesture;
  const G::IsSelected none = [](std::int64_t) { return false; };
  EXPECT_EQ(gesture.phase(), G::Phase{G::Idle{}});
  gesture.begin(lane, 40, Modifier::none, threeClips, fourPointsPerFrame, none, std::nullopt);
  // The same press at x 40 as in the scripts, on a clip that is not selected. The phase keeps the
  // clip and the press position, from which the 3 points are measured.
  EXPECT_EQ(gesture.phase(), (G::Phase{G::PressedClip{0, 40, false, true}}));
  EXPECT_FALSE(gesture.isEditing());
  gesture.drag(60, threeClips, fourPointsPerFrame, std::nullopt);
  // x 60 is frame 15, past clip 0's midpoint at 12, so the phase holds slot 1.
  EXPECT_EQ(gesture.phase(), (G::Phase{G::Reordering{1}}));
  EXPECT_TRUE(gesture.isEditing());
  gesture.end();
  gesture.begin(lane, 92, Modifier::extend, threeClips, fourPointsPerFrame, none, std::nullopt);
  // Besides clip and x, the phase keeps the length at the press, 24, for measuring the trim, and
  // the modifier, since the Select is still to come if no drag follows.
  EXPECT_EQ(gesture.phase(), (G::Phase{G::PressedHandle{0, 24, 92, Modifier::extend}}));
  EXPECT_FALSE(gesture.isEditing());
  gesture.drag(100, threeClips, fourPointsPerFrame, std::nullopt);
  // 8 points to the right are 2 frames, so the latest length is 26, while the length and the x of
  // the press stay as they were.
  EXPECT_EQ(gesture.phase(), (G::Phase{G::Trimming{0, 24, 92, 26}}));
  EXPECT_TRUE(gesture.isEditing());
  // Pressed in the middle of the trim, with no end() before it. The transition is selected and the
  // phase turns inert, so isEditing() must drop back to false.
  gesture.begin(Region::clipLane(0.2), 97, Modifier::none, threeClips, fourPointsPerFrame, none,
                std::nullopt);
  EXPECT_EQ(gesture.phase(), G::Phase{G::Inert{}});
  EXPECT_FALSE(gesture.isEditing());
  // A caller without a selection predicate counts every clip as unselected.
  gesture.begin(lane, 40, Modifier::none, threeClips, fourPointsPerFrame, nullptr, std::nullopt);
  EXPECT_EQ(gesture.phase(), (G::Phase{G::PressedClip{0, 40, false, true}}));
}

TEST(TimelineGesture, EmptyAndHugeTimelinesAreSafe) {
  // With no clips there is no last frame to stop at, so scrubbing stays at 0. The move to -80
  // gives 0 again and is not reported twice.
  const Script onEmpty[] = {
      {"lane presses on an empty timeline hit nothing",
       {},
       std::nullopt,
       {{Press{lane, 40}, {G::Select{std::nullopt, Modifier::none}}},
        {Move{80}, {}},
        {Release{}, {}}}},
      {"ruler presses on an empty timeline stay at frame 0",
       {},
       8.0,
       {{Press{Region::ruler(), 40}, {G::Scrub{0}}}, {Move{-80}, {}}, {Release{}, {}}}},
  };
  for (const Script& script : onEmpty) run(script, TimelineIndex{}, fourPointsPerFrame);

  // A clip near the 64-bit limit trims and scrubs without overflowing.
  const TimelineIndex huge(std::vector<Clip>{clipOf(int64Max - 10)});
  const TimelineLayout far{120, 0, 0};
  // The last frame is one less than the clip's length, hence int64Max - 11. A trim to the far
  // right must stop at int64Max instead of wrapping to a negative length, and one to the far left
  // at 1.
  const Script onHuge[] = {
      {"trimming a clip near the limit saturates",
       {},
       std::nullopt,
       {{Press{lane, far.xOfFrame(huge.totalFrames())}, {}},
        {Move{1e300}, {G::BeginTrim{0}, G::Trim{0, int64Max}}},
        {Move{-1e300}, {G::Trim{0, 1}}},
        {Release{}, {G::EndTrim{}}}}},
      {"scrubbing far out stops at the last frame",
       {},
       8.0,
       {{Press{Region::ruler(), 1e300}, {G::Scrub{int64Max - 11}}}, {Release{}, {}}}},
  };
  for (const Script& script : onHuge) run(script, huge, far);
}

}  // namespace
}  // namespace quorvale
