#include "core/timeline/cut_transition.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace cut_transition_test {

Clip clipOf(std::int64_t frames, std::optional<std::int64_t> transitionFrames = std::nullopt) {
  Clip clip{.durationFrames = frames};
  if (transitionFrames)
    clip.transitionOut = Transition{TransitionKind::push, *transitionFrames, Direction::up};
  return clip;
}

TEST(CutTransition, FitsTheRequestedLengthIntoAnEvenRoomAtTheCut) {
  struct Case {
    std::int64_t outgoing, incoming, requested;
    std::int64_t length, before, after;
    bool shortened;
  };
  const Case cases[] = {
      {10, 7, 12, 6, 3, 3, true},  // room 2 × min(5, 3)
      {10, 7, 5, 5, 2, 3, false},  // an odd length that fits keeps its extra frame after the cut
      {7, 10, 7, 6, 3, 3, true},   // an odd length that does not fit is cut to the even room
      {2, 2, 4, 2, 1, 1, true},        {10, 10, 3, 3, 1, 2, false},
      {10, 10, 1, 1, 0, 1, false},  // a single frame lies entirely after the cut
      {100, 100, 15, 15, 7, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.outgoing << " | " << c.incoming << " asking " << c.requested);
    const auto cut =
        CutTransition::make(3, 40, clipOf(c.outgoing, c.requested), clipOf(c.incoming));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->cutIndex, 3);
    EXPECT_EQ(cut->cutFrame, 40);
    EXPECT_EQ(cut->requestedFrames, c.requested);
    EXPECT_EQ(cut->length(), c.length);
    EXPECT_EQ(cut->transition.durationFrames, c.length);
    EXPECT_EQ(cut->framesBefore, c.before);
    EXPECT_EQ(cut->framesAfter, c.after);
    EXPECT_EQ(cut->isShortened(), c.shortened);
    EXPECT_EQ(cut->frameRange(), (FrameRange{40 - c.before, 40 + c.after}));
    // Kind and direction are the outgoing clip's.
    EXPECT_EQ(cut->transition.kind, TransitionKind::push);
    EXPECT_EQ(cut->transition.direction, Direction::up);
  }
}

TEST(CutTransition, NothingPlaysWithoutATransitionOrNextToASingleFrame) {
  EXPECT_EQ(CutTransition::make(0, 10, clipOf(10), clipOf(10)), std::nullopt);
  EXPECT_EQ(CutTransition::make(0, 1, clipOf(1, 5), clipOf(90)), std::nullopt);
  EXPECT_EQ(CutTransition::make(0, 90, clipOf(90, 5), clipOf(1)), std::nullopt);
}

TEST(CutTransition, LengthsNearTheLimitNeitherOverflowNorWrap) {
  const auto cut = CutTransition::make(0, int64Max, clipOf(int64Max, int64Max), clipOf(int64Max));
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->length(), int64Max - 1);  // the even room
  EXPECT_TRUE(cut->isShortened());
  EXPECT_EQ(cut->frameRange().start, int64Max - cut->framesBefore);
  EXPECT_EQ(cut->frameRange().end, int64Max);  // saturated
}

}  // namespace cut_transition_test
}  // namespace quorvale
