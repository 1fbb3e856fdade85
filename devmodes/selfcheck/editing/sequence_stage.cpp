// The Sequence inspector's commands: a new frame rate keeping durations or frame counts and the
// automatic choice between them, Fit to Duration exact and impossible, the Vertical 9:16 preset
// in the canvas and the monitor, swapping the sides, a width typed with the aspect locked, and
// two plain settings edits; each one step, each undone.

#include <algorithm>
#include <cmath>

#include "core/editor/canvas_math.hpp"
#include "core/model/sequence_preset.hpp"
#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;
namespace edits = stage_edits;

namespace {

// Compares numerator and denominator as whole numbers, so 30000/1001 is never taken for 30/1.
bool isRate(const SequenceSettings& sequence, std::int64_t numerator, std::int64_t denominator) {
  return sequence.frameRate.numerator() == numerator &&
         sequence.frameRate.denominator() == denominator;
}

// Both bounds are inclusive; equal bounds ask for one exact length. A project without clips
// passes, so the callers pair this with a total or a duration.
bool everyClipLasts(const Project& project, std::int64_t low, std::int64_t high) {
  return std::ranges::all_of(project.clips, [low, high](const Clip& clip) {
    return clip.durationFrames >= low && clip.durationFrames <= high;
  });
}

}  // namespace

StageTask checkSequenceSettings(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  checks.phase("Sequence: frame rate, Fit to Duration, canvas");
  // These lambdas read the workspace at each call, so the same expression gives the value after
  // the latest edit or undo.
  const auto total = [&context] { return workspaceOf(context).index().totalFrames(); };
  const auto seconds = [&context] { return projectOf(context).durationSeconds(); };
  const auto settle = [&context] { return pause(context); };

  const double startSeconds = seconds();
  // The timeline starts with 48 clips of 3 frames: 144 frames at 24 fps, or 6 s. Keeping that at
  // 30 fps takes 6 × 30 = 180 frames.
  workspaceOf(context).changeFrameRate(FrameRate(30, 1), RetimeMode::durations);
  checks.check(
      "24 → 30 fps keeping durations: still 6 s (180 frames)",
      seconds() == startSeconds && total() == 180 && isRate(workspaceOf(context).sequence(), 30, 1),
      [&] { return details::framesAndSeconds(total(), seconds()); });
  checks.check("…one undo step", undoName(context) == "Change Frame Rate to 30 fps");
  undo(context);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // Besides testing undo, this makes sure the next rate change starts from 24 fps again and not
  // from the 30 fps just tried.
  checks.check("undo returns to 24 fps and 144 frames",
               isRate(workspaceOf(context).sequence(), 24, 1) && total() == 144);
  workspaceOf(context).changeFrameRate(FrameRate(30, 1), RetimeMode::frameCounts);
  // The 144 frames stay and are played faster: 144 / 30 = 4.8 s. The small tolerance is there
  // because 4.8 has no exact binary form.
  checks.check("24 → 30 fps keeping frame counts: every clip keeps 3 frames, 4.8 s",
               everyClipLasts(projectOf(context), 3, 3) && std::abs(seconds() - 4.8) < 1e-9);
  undo(context);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // At 30000/1001 fps, 6 s is about 179.82 frames, which no whole count can hit. 180 frames last
  // 6.006 s, well inside the one frame, about 0.033 s, that is allowed.
  const FrameRate ntsc(30000, 1001);
  workspaceOf(context).changeFrameRate(ntsc, RetimeMode::durations);
  checks.check("24 → 29.97 fps keeping durations lands within one frame of 6 s",
               std::abs(seconds() - startSeconds) <= ntsc.secondsForFrames(1),
               [&] { return realText(seconds()) + " s"; });
  undo(context);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  checks.check("the automatic choice keeps frame counts for this timelapse",
               workspaceOf(context).effectiveRetimeMode() == RetimeMode::frameCounts);
  {
    // 360 frames over 48 clips is 7.5 each, so 24 clips of 7 and 24 of 8 reach the total: 168 +
    // 192 = 360.
    const bool exact = workspaceOf(context).fitToDuration(360);
    checks.check("Fit to Duration 15 s → exactly 360 frames", exact && total() == 360);
    checks.check("…spread evenly (7 or 8 frames per clip)",
                 everyClipLasts(projectOf(context), 7, 8));
  }
  undo(context);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    // A total that doesn't divide evenly: 48 × 20 = 960 leaves 41 frames, which must be handed out
    // one by one for the sum to be exact.
    const bool exact = workspaceOf(context).fitToDuration(1001);
    checks.check("Fit to Duration 1,001 frames → exactly 1,001", exact && total() == 1001);
  }
  undo(context);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    // 20 frames can't hold 48 clips. Each keeps the minimum of one frame, so the total is 48 and
    // the call returns false. The timeline has still changed, which is why an undo follows.
    const bool exact = workspaceOf(context).fitToDuration(20);
    checks.check("Fit to Duration shorter than one frame per clip reports it can't be exact",
                 !exact && total() == 48);
  }
  undo(context);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // Read before the preset is applied, to show the old size next to the new one if the check
  // fails.
  const std::optional<PixelSize> shownBefore = workspaceOf(context).playback().displayedSize();
  const SequencePreset& vertical = SequencePreset::vertical();
  workspaceOf(context).setCanvasSize(vertical.width, vertical.height,
                                     QString::fromStdString("Use " + vertical.name));
  {
    // The displayed size belongs to a rendered picture, so the stage waits for the monitor before
    // comparing it with the new canvas.
    auto waiting = waitForMonitor(context);
    if (auto waited = co_await std::move(waiting); !waited) co_return waited;
  }
  {
    const SequenceSettings& sequence = workspaceOf(context).sequence();
    const std::optional<PixelSize> shown = workspaceOf(context).playback().displayedSize();
    checks.check(
        "Vertical 9:16 preset resizes the canvas and the monitor render",
        sequence.width == 1080 && sequence.height == 1920 && edits::isPortraitDisplay(shown),
        [&] { return details::sizeNowAndBefore(shown, shownBefore); });
  }
  // Works on the preset's 1080 × 1920, so the result is 1920 × 1080, the 16:9 canvas the next edit
  // starts from.
  workspaceOf(context).swapCanvasOrientation();
  checks.check("Swap Width and Height", workspaceOf(context).sequence().width == 1920 &&
                                            workspaceOf(context).sequence().height == 1080);
  {
    // Only the width is given; the height is left empty and follows from the lock: 1280 × 1080 /
    // 1920 = 720.
    const PixelSize typed =
        CanvasMath::resizedCanvas(workspaceOf(context).sequence().size(), 1280, std::nullopt, true);
    workspaceOf(context).setCanvasSize(typed.width, typed.height,
                                       QStringLiteral("Change Sequence Size"));
  }
  checks.check("typing a width with the aspect lock on keeps 16:9",
               workspaceOf(context).sequence().width == 1280 &&
                   workspaceOf(context).sequence().height == 720);
  // Preset, swap and typed width are three steps, undone together.
  undo(context, 3);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  workspaceOf(context).updateSequence(QStringLiteral("Change Background"), edits::blurBackground);
  workspaceOf(context).updateSequence(QStringLiteral("Change Fade In"), edits::noFadeIn);
  // The expected blur repeats the values in edits::blurBackground; change them together.
  checks.check("sequence settings edit through the action layer",
               workspaceOf(context).sequence().background == Background::blur(0.05, 0.35) &&
                   workspaceOf(context).sequence().fadeInFrames == 0);
  undo(context, 2);
  {
    auto settling = settle();
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  // Compares the whole sequence settings, so an undo anywhere above that left something behind
  // fails here.
  checks.check("the sequence is back as it was",
               workspaceOf(context).sequence() == context.startProject.sequence);
  co_return StageResult();
}

}  // namespace quorvale::devmodes
