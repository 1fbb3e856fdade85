/*
 * Pins down the edit helpers that the stages share: an exposure held to its range, caption text
 * typed into clips with and without a caption, and the values a fresh project starts from. The
 * tests call the helpers directly on plain model values, so they need no window, workspace or run
 * context.
 */
#include "devmodes/selfcheck/editing/stage_edits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale::devmodes {
namespace {

namespace edits = stage_edits;

TEST(StageEdits, ADraggedExposureStaysInRangeAndNoNumberIsTheLowestEnd) {
  struct Case {
    double dragged;
    double stored;
  };
  // Finite values are held to -3 to 3, so 4.5 ends at 3 and 1.25 passes unchanged. Comparisons
  // with NaN are false, so a clamp built on them could let it through; here it must come out as
  // -3.
  const Case cases[] = {
      {-7, -3},
      {4.5, 3},
      {1.25, 1.25},
      {-3, -3},
      {std::numeric_limits<double>::quiet_NaN(), -3},
      {std::numeric_limits<double>::infinity(), 3},
      {-std::numeric_limits<double>::infinity(), -3},
  };
  for (const Case& c : cases) {
    Clip clip;
    edits::setExposure(clip, c.dragged);
    // Exact comparison also catches a stored NaN, which equals nothing, not even itself.
    EXPECT_EQ(clip.adjust.exposure.value(), c.stored) << c.dragged;
  }
}

TEST(StageEdits, TypedCaptionTextKeepsTheRestOfTheCaptionOrStartsALargerOne) {
  Clip bare;
  edits::typeCaptionText(bare, "S");
  ASSERT_TRUE(bare.caption);
  EXPECT_EQ(*bare.caption, (Caption{"S", OverlayPosition::bottom, 0.12, RGBA::white(), true}));

  // Each field differs from the caption expected above, so a helper that rebuilt the caption
  // instead of changing its text would show here.
  Clip styled;
  styled.caption = Caption{"Old", OverlayPosition::topLeft, 0.2, RGBA::black(), false};
  edits::typeCaptionText(styled, "Sunrise");
  EXPECT_EQ(*styled.caption,
            (Caption{"Sunrise", OverlayPosition::topLeft, 0.2, RGBA::black(), false}));
  // A whole caption replaces everything, at the smaller size.
  EXPECT_EQ(edits::wholeCaption("Dawn"),
            (Caption{"Dawn", OverlayPosition::bottom, 0.05, RGBA::white(), true}));
}

TEST(StageEdits, TheFreshProjectIsAnUntouchedSixteenByNineSequence) {
  const Project fresh = edits::freshProject();
  EXPECT_EQ(fresh.schemaVersion, 1);
  EXPECT_EQ(fresh.sequence.size(), (PixelSize{1920, 1080}));
  EXPECT_EQ(fresh.sequence.frameRate, FrameRate(30, 1));
  EXPECT_EQ(fresh.sequence.defaultClipFrames, 30);
  EXPECT_EQ(fresh.sequence.defaultTransition,
            (Transition{TransitionKind::crossDissolve, 15, Direction::left}));
  EXPECT_EQ(fresh.sequence.fadeInFrames, 0);
  EXPECT_TRUE(fresh.assets.empty() && fresh.clips.empty() && fresh.grants.empty());
  EXPECT_FALSE(fresh.soundtrack || fresh.overlay.burnIn || fresh.overlay.watermark);
  EXPECT_EQ(fresh.exportSettings.container, ExportContainer::mp4);
  EXPECT_EQ(fresh.exportSettings.codec, VideoCodec::h264);
  EXPECT_EQ(fresh.exportSettings.scale, 1.0);
  EXPECT_EQ(fresh.exportSettings.gif.maxFrameRate, 15.0);
}

}  // namespace
}  // namespace quorvale::devmodes
