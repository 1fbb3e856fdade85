/*
 * Checks what a frame is said to show without rendering a picture. The fade arithmetic is tested
 * directly from a table. The other tests build clips and an index in memory, ask
 * `FrameRecipe::make` for single frames and compare content, motion progress, owner and static
 * key. Clips follow one another from frame 0, so the expected frame numbers come from adding up
 * the clip lengths.
 */
#include "core/timeline/frame_recipe.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale {
namespace frame_recipe_test {

Clip clipOf(std::int64_t frames, std::optional<Transition> out = std::nullopt) {
  Clip clip;
  clip.assetID = Uuid::random();
  clip.durationFrames = frames;
  clip.transitionOut = out;
  return clip;
}

Transition dissolve(std::int64_t frames) {
  return Transition{TransitionKind::crossDissolve, frames, Direction::left};
}

// A fade-in reads frame / length and a fade-out (total - 1 - frame) / length, so frame 90 of 100
// gives 9/10. A fade longer than the timeline is cut to it: frame 2 of 4 gives 2/4. Where both
// apply the smaller level counts: frame 1 of 4 has 1/4 and 2/4, giving 0.25. The integer limits
// check that the subtraction does not overflow.
TEST(FrameRecipe, FadeLevels) {
  const struct {
    std::int64_t frame, total, in, out;
    double level;
  } cases[] = {
      {0, 100, 10, 0, 0.0},
      {5, 100, 10, 0, 0.5},
      {10, 100, 10, 0, 1.0},
      {9, 100, 10, 0, 0.9},
      {90, 100, 0, 10, 0.9},
      {99, 100, 0, 10, 0.0},
      {89, 100, 0, 10, 1.0},
      {-1, 100, 10, 0, 0.0},
      {100, 100, 0, 10, 0.0},
      {-1, 100, 0, 0, 1.0},
      {100, 100, 0, 0, 1.0},
      {2, 4, 10, 0, 0.5},
      {1, 4, 10, 10, 0.25},
      {5, 0, 10, 10, 1.0},
      {std::numeric_limits<std::int64_t>::min(), 100, 0, 10, 1.0},
      {std::numeric_limits<std::int64_t>::max(), 100, 0, 10, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame << " of " << c.total);
    EXPECT_DOUBLE_EQ(FrameRecipe::fadeLevel(c.frame, c.total, c.in, c.out), c.level);
  }
}

TEST(FrameRecipe, EmptyTimelineAndFramesOutside) {
  const TimelineIndex empty;
  const SequenceSettings sequence;
  for (std::int64_t frame : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{7}}) {
    const auto recipe = FrameRecipe::make(frame, empty, sequence, {});
    EXPECT_TRUE(std::holds_alternative<FrameRecipe::Empty>(recipe.content));
    EXPECT_EQ(recipe.fade, 1.0);
    EXPECT_EQ(recipe.ownerClipIndex, std::nullopt);
    EXPECT_EQ(recipe.staticKey, std::nullopt);
    EXPECT_TRUE(recipe.samples().empty());
  }
  const std::vector<Clip> clips{clipOf(10)};
  // The recipe keeps the frame number it was asked for and is not pulled back to the clip's last
  // frame, 9.
  const auto past = FrameRecipe::make(25, TimelineIndex(clips), sequence, {});
  EXPECT_EQ(past.frame, 25);
  EXPECT_TRUE(std::holds_alternative<FrameRecipe::Empty>(past.content));
}

TEST(FrameRecipe, MotionRunsThroughTheTransitionsOnBothSides) {
  // Cuts of 4 frames each (2 before, 2 after) around a 10-frame middle clip.
  std::vector<Clip> clips{clipOf(10, dissolve(4)), clipOf(10, dissolve(4)), clipOf(10)};
  clips[1].motion.preset = MotionPreset::zoomIn;
  const TimelineIndex index(clips);
  const SequenceSettings sequence;
  // Gives -1 when the middle clip is not in the frame, a value no real progress can take.
  const auto progressOfMiddle = [&](std::int64_t frame) {
    const FrameRecipe recipe = FrameRecipe::make(frame, index, sequence, {});
    for (const ClipSample* s : recipe.samples())
      if (s->clipIndex == 1) return s->motionProgress;
    return -1.0;
  };
  EXPECT_EQ(progressOfMiddle(8), 0.0);   // first visible frame, two before its start
  EXPECT_EQ(progressOfMiddle(21), 1.0);  // last visible frame, two after its end
  // The middle clip is visible from 8 to 21, which is 14 frames and 13 steps, and frame 15 is 7
  // steps in.
  EXPECT_DOUBLE_EQ(progressOfMiddle(15), 7.0 / 13.0);

  const auto first = FrameRecipe::make(8, index, sequence, {});
  const auto* transition = std::get_if<FrameRecipe::TransitionContent>(&first.content);
  ASSERT_NE(transition, nullptr);
  EXPECT_EQ(transition->from.clipIndex, 0);
  EXPECT_EQ(transition->to.clipIndex, 1);
  // The window covers frames 8 to 11, and progress is taken at mid-frame: 0.5 / 4 here, 3.5 / 4 at
  // frame 11.
  EXPECT_DOUBLE_EQ(transition->progress, 0.125);
  EXPECT_DOUBLE_EQ(
      std::get<FrameRecipe::TransitionContent>(FrameRecipe::make(11, index, sequence, {}).content)
          .progress,
      0.875);
  // Ownership changes at the cut itself, frame 10, not at the edges of the transition window.
  EXPECT_EQ(first.ownerClipIndex, 0);
  EXPECT_EQ(FrameRecipe::make(10, index, sequence, {}).ownerClipIndex, 1);
  EXPECT_EQ(first.staticKey, std::nullopt);
  EXPECT_EQ(FrameRecipe::make(15, index, sequence, {}).staticKey, std::nullopt);  // it moves
  clips[1].motion.amount = 0;
  EXPECT_EQ(FrameRecipe::make(15, TimelineIndex(clips), sequence, {}).staticKey, 1);
}

TEST(FrameRecipe, StaticKeysOnlyForFramesThatLookAlike) {
  Clip still = clipOf(20);
  still.motion = Motion::none();
  Clip oneFrame = clipOf(1);
  const std::vector<Clip> clips{still, oneFrame};
  const TimelineIndex index(clips);
  SequenceSettings sequence;
  OverlaySettings overlay;
  EXPECT_EQ(FrameRecipe::make(5, index, sequence, overlay).staticKey, 0);
  const FrameRecipe lastClip = FrameRecipe::make(20, index, sequence, overlay);
  // A clip visible for one frame has no steps to divide by, so its progress has to be 0 and not 0
  // / 0.
  EXPECT_EQ(lastClip.samples()[0]->motionProgress, 0.0);

  overlay.burnIn = BurnIn{};
  overlay.burnIn->templateText = "{filename}";
  // The file name is the same throughout a clip, so the key survives; a frame number or timecode
  // changes the picture each frame.
  EXPECT_EQ(FrameRecipe::make(5, index, sequence, overlay).staticKey, 0);
  overlay.burnIn->templateText = "Shot {filename} {frame}";
  EXPECT_EQ(FrameRecipe::make(5, index, sequence, overlay).staticKey, std::nullopt);
  overlay.burnIn->templateText = "{timecode}";
  EXPECT_EQ(FrameRecipe::make(5, index, sequence, overlay).staticKey, std::nullopt);

  overlay.burnIn.reset();
  sequence.fadeInFrames = 10;
  // Frame 5 lies inside the 10-frame fade-in and frame 15 after it, so the clip's key is withheld
  // just where the fade changes the picture.
  EXPECT_EQ(FrameRecipe::make(5, index, sequence, overlay).staticKey, std::nullopt);
  EXPECT_EQ(FrameRecipe::make(15, index, sequence, overlay).staticKey, 0);
}

}  // namespace frame_recipe_test
}  // namespace quorvale
