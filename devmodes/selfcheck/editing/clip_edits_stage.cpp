// The Clip inspector's edits end to end on one clip: a live exposure drag as one step, a look,
// scale, rotation and motion in the clip and the monitor, values at the ends of their ranges,
// typed caption text merging into one step with the rules that start a new one, and a
// transition set, edited through its badge and put on every cut.

#include <fmt/format.h>

#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/picture_checks.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/project_queries.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;
namespace edits = stage_edits;

namespace {

constexpr std::string_view phase = "Inspector: clip edits";
constexpr std::int64_t stageFrame = 72;
// A zero-based position, so the project needs at least 21 clips.
constexpr std::size_t transitionPosition = 20;

QString captionKey() {
  return QString::fromLatin1(app::TypedEdits::captionText.key);
}
QString captionName() {
  return QString::fromUtf8(app::TypedEdits::captionText.name);
}

// A sample's luma or saturation; none for a missing picture, which passes no picture check.
std::optional<double> lumaOf(const PictureSample& sample) {
  if (sample.empty()) return std::nullopt;
  return sample.luma;
}
std::optional<double> saturationOf(const PictureSample& sample) {
  if (sample.empty()) return std::nullopt;
  return sample.saturation;
}

// The clip with this identifier, or a clip that matches nothing when it is gone.
Clip clipWithID(const Project& project, const Uuid& id) {
  if (const auto index = project.clipIndex(id)) return project.clips[*index];
  // The placeholder carries a caption so that a vanished clip also fails the checks that expect no
  // caption, where a default clip would pass.
  Clip missing;
  missing.caption = Caption{"(no such clip)"};
  return missing;
}

}  // namespace

bool holdsClipEditClips(M2bContext& context) {
  // Both conditions guard later accesses: the stage dereferences the clip index at its frame and
  // reads the clip at position 20 without testing again.
  return projectOf(context).clips.size() > transitionPosition &&
         workspaceOf(context).index().clipIndex(stageFrame).has_value();
}

StageTask checkClipEdits(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  checks.phase(phase);
  if (!holdsWhatStageUses(context, phase, holdsClipEditClips(context))) co_return StageResult();

  // Each named step below starts where the previous one left off; after a suspension the
  // workspace is looked up again.
  workspaceOf(context).seek(stageFrame);
  const std::size_t stagePosition =
      static_cast<std::size_t>(*workspaceOf(context).index().clipIndex(stageFrame));
  const Uuid stageID = projectOf(context).clips[stagePosition].id;
  // Looks the clip up by identifier on each call and returns a copy, so a check sees the project
  // as it is then, not as it was before an edit or a suspension.
  const auto stageClip = [&context, stageID] { return clipWithID(projectOf(context), stageID); };
  // The edits that follow go to the selected clips, so this selection limits them to the one stage
  // clip until the transitions part selects another.
  workspaceOf(context).selectClips({stageID});

  auto sampling0 = monitorSample(context);
  auto s0 = co_await std::move(sampling0);
  if (!s0) co_return std::unexpected(s0.error());
  // The untouched picture is the baseline for the later monitor comparisons. That is why each edit
  // is undone before the next one is sampled: a leftover edit would count as a difference.
  const PictureSample first = *s0;

  // An exposure drag: six values inside one transaction.
  workspaceOf(context).beginTransaction(QStringLiteral("Change Exposure"));
  // The values run 0.25, 0.5 and so on up to 0.25 × 6 = 1.5. Quarters are exact in binary floating
  // point, so the check can compare with 1.5 directly.
  for (int step = 1; step <= 6; ++step) {
    const double value = 0.25 * step;
    workspaceOf(context).applyToSelectedClips(
        QStringLiteral("Change Exposure"),
        [value](Clip& clip) { edits::setExposure(clip, value); });
  }
  // The monitor is awaited and sampled while the transaction is still open. Sampling after its end
  // would show only the finished edit, not that the picture follows the drag.
  auto waitingLive = waitForMonitor(context);
  if (auto waited = co_await std::move(waitingLive); !waited) co_return waited;
  auto sampling1 = monitorSample(context);
  auto s1 = co_await std::move(sampling1);
  if (!s1) co_return std::unexpected(s1.error());
  workspaceOf(context).endTransaction();
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    const auto l0 = lumaOf(first);
    const auto l1 = lumaOf(*s1);
    checks.check("an exposure drag updates the clip and the monitor live (brighter)",
                 stageClip().adjust.exposure == 1.5 && brighterBy(first, *s1, 0.08),
                 [l0, l1] { return details::twoMeasures("luma {:.3f} → {:.3f}", l0, l1); });
    const std::string name = undoName(context);
    // The grouping level must be back at zero as well, since a transaction left open would swallow
    // the edits that follow into the same step.
    checks.check("the whole drag is one undo step named Change Exposure",
                 name == "Change Exposure" && groupingLevel(context) == 0, [name] { return name; });
  }
  // A single undo has to cross all six values. Had each been a step of its own, exposure would
  // stand at 1.25 here instead of 0.
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    auto sampling2 = monitorSample(context);
    auto s2 = co_await std::move(sampling2);
    if (!s2) co_return std::unexpected(s2.error());
    const auto l0 = lumaOf(first);
    const auto l2 = lumaOf(*s2);
    // The project value is compared exactly but the picture within 0.01, as the two samples come
    // from separate renderings of the monitor.
    checks.check("one undo restores exposure and the monitor frame",
                 stageClip().adjust.exposure == 0.0 && sameBrightness(*s2, first, 0.01),
                 [l0, l2] { return details::twoMeasures("luma {:.3f} vs {:.3f}", l2, l0); });
  }

  // Judged by the picture alone: the sample has to turn grey against the baseline, and the clip's
  // look value isn't read.
  workspaceOf(context).applyToSelectedClips(QStringLiteral("Change Look"),
                                            [](Clip& clip) { edits::setLook(clip, Look::mono); });
  {
    auto sampling3 = monitorSample(context);
    auto s3 = co_await std::move(sampling3);
    if (!s3) co_return std::unexpected(s3.error());
    const auto t0 = saturationOf(first);
    const auto t3 = saturationOf(*s3);
    checks.check("Look ▸ Mono makes the monitor grey", turnedGrey(first, *s3), [t0, t3] {
      return details::twoMeasures("saturation {:.3f} (was {:.3f})", t3, t0);
    });
  }
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  workspaceOf(context).beginTransaction(QStringLiteral("Change Scale"));
  // As with exposure, 1.4 is only a value on the way. The clip must end at 2.2, and the single
  // undo below must take back both.
  for (const double scale : {1.4, 2.2})
    workspaceOf(context).applyToSelectedClips(
        QStringLiteral("Change Scale"), [scale](Clip& clip) { edits::setScale(clip, scale); });
  workspaceOf(context).endTransaction();
  {
    auto sampling4 = monitorSample(context);
    auto s4 = co_await std::move(sampling4);
    if (!s4) co_return std::unexpected(s4.error());
    // Worked out for the failure text only; the check makes its own comparison with a threshold of
    // 0.02.
    const auto difference = meanDifference(first.bytes, s4->bytes);
    checks.check("scale changes the clip and the monitor",
                 stageClip().transform.scale == 2.2 && changed(first, *s4, 0.02),
                 [difference] { return details::difference("difference {:.3f}", difference); });
  }
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  workspaceOf(context).applyToSelectedClips(QStringLiteral("Change Scale"),
                                            [](Clip& clip) { edits::setScale(clip, 20.0); });
  workspaceOf(context).applyToSelectedClips(QStringLiteral("Change Exposure"),
                                            [](Clip& clip) { edits::setExposure(clip, -3.0); });
  checks.check("out-of-range values clamp (scale 2000 %, exposure −3 EV)",
               stageClip().transform.scale == 20.0 && stageClip().adjust.exposure == -3.0);
  // The scale and the exposure were applied outside a transaction, as two steps, so two undos are
  // needed to get back to the baseline.
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  workspaceOf(context).rotateSelectedClips(90);
  {
    auto sampling5 = monitorSample(context);
    auto s5 = co_await std::move(sampling5);
    if (!s5) co_return std::unexpected(s5.error());
    checks.check("Rotate 90° Right turns the picture",
                 stageClip().transform.rotationDegrees == 90.0 && changed(first, *s5, 0.02));
  }
  // Added to the 90° already there this makes 270°, which wraps to 270 − 360 = −90. The first
  // rotation must therefore still be in place.
  workspaceOf(context).rotateSelectedClips(180);
  checks.check("rotation wraps into −180…180", stageClip().transform.rotationDegrees == -90.0);
  // One undo for each rotation.
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  workspaceOf(context).applyToSelectedClips(QStringLiteral("Change Motion"), [](Clip& clip) {
    edits::setMotion(clip, MotionPreset::zoomIn, 0.8);
  });
  checks.check(
      "a motion preset applies (one step)",
      stageClip().motion.preset == MotionPreset::zoomIn && undoName(context) == "Change Motion");
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // Caption typing: every keystroke merges into one step until something starts a new one.
  const std::string before = undoName(context);
  for (const char* typed : {"S", "Su", "Sun", "Sunr", "Sunrise"}) {
    // The inspected clips are asked for anew at each keystroke and passed along explicitly. With
    // none inspected the keystroke is skipped, and the caption check below then fails.
    const app::IDSet inspected = workspaceOf(context).inspectedClipIDs();
    if (inspected.empty()) continue;
    const std::string text = typed;
    // The same key on all five calls is what lets them merge, each within the typing delay of the
    // one before. Each call writes the whole text so far, not just the new letter.
    workspaceOf(context).applyCoalesced(captionKey(), captionName(), app::Workspace::typingDelay,
                                        inspected,
                                        [text](Clip& clip) { edits::typeCaptionText(clip, text); });
  }
  {
    auto sampling6 = monitorSample(context);
    auto s6 = co_await std::move(sampling6);
    if (!s6) co_return std::unexpected(s6.error());
    const auto difference = meanDifference(first.bytes, s6->bytes);
    const Clip clip = stageClip();
    // The threshold is 0.004, well below the 0.02 used for scale and rotation, because a caption
    // covers only a small part of the picture.
    checks.check("typing a caption shows it in the monitor as you type",
                 clip.caption && clip.caption->text == "Sunrise" && changed(first, *s6, 0.004),
                 [difference] { return details::difference("difference {:.4f}", difference); });
  }
  // Ends the merging before the step is examined and undone, so no later typing can join it.
  workspaceOf(context).cancelCoalescing();
  {
    const std::string name = undoName(context);
    checks.check("the typed caption is one undo step (Edit Caption)", name == "Edit Caption",
                 [name] { return name; });
  }
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    const Clip clip = stageClip();
    const std::string name = undoName(context);
    // The name on top must equal the one remembered before typing; a second typing step left on
    // the stack would also be called Edit Caption.
    checks.check("one undo removes the whole caption", !clip.caption && name == before, [&] {
      return fmt::format("{}, next “{}”", clip.caption ? clip.caption->text : "nil", name);
    });
  }

  // Replaces the caption through the same key and name as the keystrokes above, so calls in a row
  // merge unless something between them ends the entry.
  const auto wholeCaption = [&context](std::string text) {
    workspaceOf(context).applyCoalescedToInspectedClips(
        captionKey(), captionName(),
        [text = std::move(text)](Clip& clip) { clip.caption = edits::wholeCaption(text); });
  };
  // Returns nothing for a missing caption, which keeps it apart from a caption with empty text.
  const auto captionText = [&stageClip]() -> std::optional<std::string> {
    const Clip clip = stageClip();
    if (!clip.caption) return std::nullopt;
    return clip.caption->text;
  };

  wholeCaption("Dawn");
  wholeCaption("Dawn!");
  // Nothing has ended the typing entry yet, so this undo meets it while it is still open. It must
  // remove both texts, not go back to “Dawn”.
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  checks.check("Undo during typing undoes the whole entry", !captionText().has_value());
  redo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  checks.check("…and Redo brings back all of it", captionText() == "Dawn!");
  // The undo and redo closed the entry, so this text must not merge into the step just redone. The
  // stack now holds “Dawn!” with “Dawn!?” on top.
  wholeCaption("Dawn!?");
  checks.check("typing after an undo/redo starts a new step",
               undoName(context) == "Edit Caption" && captionText() == "Dawn!?");
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  checks.check("…which undoes on its own", captionText() == "Dawn!");
  // Removes the “Dawn!” step too, so the save case starts without a caption.
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  wholeCaption("Dusk");
  // Taking the save snapshot raises the document's save count, as saving does.
  (void)workspaceOf(context).document().snapshot();
  // The snapshot lies between the two texts, so they must stay separate steps. If they merged, one
  // undo would drop “Dusk” as well and the saved state couldn't be reached.
  wholeCaption("Dusk.");
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  checks.check("typing after a save is a new undo step (the saved text stays one undo back)",
               captionText() == "Dusk");
  // Takes back “Dusk” itself, leaving no caption for the next case.
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  wholeCaption("Noon");
  workspaceOf(context).applyToSelectedClips(QStringLiteral("Change Look"),
                                            [](Clip& clip) { edits::setLook(clip, Look::sepia); });
  checks.check("an unrelated edit doesn't merge into the typing step",
               undoName(context) == "Change Look");
  // One undo for the look and one for “Noon”. If the two had merged, the second undo would reach
  // past them into an earlier step.
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  checks.check("…and both undo separately",
               !captionText().has_value() && stageClip().adjust.look == Look::none);

  // Transitions.
  const Uuid transitionID = projectOf(context).clips[transitionPosition].id;
  const auto transitionOf = [&context, transitionID] {
    return clipWithID(projectOf(context), transitionID).transitionOut;
  };
  workspaceOf(context).selectClips({transitionID});
  workspaceOf(context).applyToSelectedClips(QStringLiteral("Set Transition"),
                                            [](Clip& clip) { edits::setPushTransition(clip); });
  checks.check("Transition to Next sets a push on the clip",
               transitionOf() && transitionOf()->kind == TransitionKind::push);
  // From here the edit goes to the transition selected by its position, no longer to the selected
  // clips. The position is that of the clip the transition leaves.
  workspaceOf(context).selectTransition(static_cast<std::int64_t>(transitionPosition));
  workspaceOf(context).editSelectedTransitions(
      QStringLiteral("Change Transition Duration"),
      [](Transition& transition) { edits::setTransitionLength(transition); });
  // The count of one shows that the duration edit changed the existing transition and put none on
  // other clips.
  checks.check("with the badge selected, the inspector edits that transition",
               transitionOf() && transitionOf()->durationFrames == 2 &&
                   clipsWithTransition(projectOf(context).clips.toVector()).size() == 1);
  workspaceOf(context).applyTransitionToAllCuts();
  {
    const auto clips = projectOf(context).clips.toVector();
    bool everyCut = true;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const auto& transition = clips[i].transitionOut;
      const bool last = i + 1 == clips.size();
      // A transition belongs to the clip before its cut, so the last clip must have none. With 21
      // clips, positions 0 to 19 need a push and position 20 must be empty.
      everyCut = everyCut && (last ? !transition.has_value()
                                   : transition && transition->kind == TransitionKind::push);
    }
    // Only the start of the step's name is compared, so the rest of its wording is left open.
    checks.check("Transition ▸ Apply to All puts it on every cut (one step)",
                 everyCut && undoName(context).starts_with("Apply Push"));
  }
  // Three steps are on the stack: the set transition, its duration and the one applied to all
  // cuts, however many clips that last one touched.
  undo(context, 3);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  checks.check("three undos remove them", noClipHasTransition(projectOf(context).clips.toVector()));
  co_return StageResult();
}

}  // namespace quorvale::devmodes
