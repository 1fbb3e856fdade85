// The Clip inspector's number fields typed into as a user types: frames, seconds, a percent
// beyond the range and text that isn't a number, each committed with Return, then undone.

#include <QApplication>

#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/field_typing.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Counts from zero; the failure details add 1, so they speak of clip 6.
constexpr std::size_t fieldPosition = 5;

}  // namespace

StageTask checkTypedFields(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  // The clip edits have said already when the project lacks their clips.
  if (!holdsClipEditClips(context)) co_return StageResult();
  // The clip is followed by its ID, and looked up afresh after each typing, because an edit may
  // replace what the project holds.
  const Uuid fieldID = projectOf(context).clips[fieldPosition].id;
  // Returns a copy, which stays valid across later edits. A missing clip gives an empty result,
  // which fails the check instead of reading past the clips.
  const auto fieldClip = [&context, fieldID]() -> std::optional<Clip> {
    const Project& project = projectOf(context);
    if (const auto index = project.clipIndex(fieldID)) return project.clips[*index];
    return std::nullopt;
  };
  workspaceOf(context).selectClips({fieldID});
  workspaceOf(context).showInspectorTab(InspectorTab::clip);
  // The fields are addressed by number, so the inspector has to be showing this clip before any
  // typing starts. Each round also ends the stage if the window has gone.
  for (int i = 0; i < 2; ++i) {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // Holds one entry for each typing that should leave an undo step: empty when it worked,
  // otherwise the problem in words. The count of successes later decides how many steps to undo.
  std::vector<std::optional<std::string>> results;
  const auto type = [&context](int number, std::string expected, std::string text) {
    return typeIntoField(context.waits, context.window, number, std::move(expected),
                         std::move(text));
  };

  auto typing1 = type(0, "3", "12");
  results.push_back(co_await std::move(typing1));
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  {
    // This reference points into the vector and would dangle after the next push_back, so the
    // block keeps it from living that long.
    const auto& problem = results.back();
    const auto clip = fieldClip();
    const std::string name = undoName(context);
    const auto length =
        clip ? std::optional<std::int64_t>(clip->durationFrames.value()) : std::nullopt;
    // The step name is checked with the length, so a change made under another name fails. An
    // empty length never equals 12, which covers a missing clip.
    checks.check("typing 12 into the Duration field and pressing Return sets 12 frames (one step)",
                 !problem && length == 12 && name == "Set Duration", [&] {
                   if (problem) return *problem;
                   return details::clipDuration(length, fieldPosition + 1, name);
                 });
  }

  // The expected text follows from the step before: 12 frames at 24 fps are 0.50 s.
  auto typing2 = type(1, "0.50", "1.5");
  results.push_back(co_await std::move(typing2));
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  {
    const auto& problem = results.back();
    const auto clip = fieldClip();
    const auto length =
        clip ? std::optional<std::int64_t>(clip->durationFrames.value()) : std::nullopt;
    // 1.5 s × 24 fps = 36 frames.
    checks.check("typing 1.5 into the seconds field gives 36 frames at 24 fps",
                 !problem && length == 36, [&] {
                   if (problem) return *problem;
                   return details::clipDuration(length, fieldPosition + 1);
                 });
  }

  auto typing3 = type(2, "100", "50000 %");
  results.push_back(co_await std::move(typing3));
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  {
    const auto& problem = results.back();
    const auto clip = fieldClip();
    const auto scale = clip ? std::optional<double>(clip->transform.scale.value()) : std::nullopt;
    // Scale is stored as a factor, so 50000 % would be 500.0 and the 2000 % limit is 20.0.
    checks.check("a typed scale beyond the range clamps to 2000 %", !problem && scale == 20.0, [&] {
      if (problem) return *problem;
      return details::clipScale(scale, fieldPosition + 1);
    });
  }

  auto typing4 = type(5, "0", "abc");
  // Kept out of the results on purpose: ignored text leaves no undo step, so counting it would
  // undo one step too many.
  const std::optional<std::string> notANumber = co_await std::move(typing4);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  {
    const auto clip = fieldClip();
    const std::string name = undoName(context);
    // The newest undo step must still be the scale change from the typing before, which shows that
    // the ignored text added none.
    checks.check(
        "text that isn't a number is ignored (no change, no undo step)",
        !notANumber && clip && clip->transform.rotationDegrees == 0.0 && name == "Change Scale",
        [&] {
          if (notANumber) return *notANumber;
          return details::quotedLabel("", name);
        });
  }

  // Takes the focus off the field before the undos, so that no field is still being edited while
  // the clip changes underneath.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  // Undoes only the typings that worked, at most three. Counting a failed one would reach back
  // into steps made before this stage.
  undo(context, static_cast<int>(stage_edits::successfulTypings(results)));
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    const auto clip = fieldClip();
    const Project& start = context.startProject;
    // Compares the whole clip with the one at the same position in the starting project, so a
    // leftover in any compared field fails the check. The size test comes first because it guards
    // the index.
    checks.check("undoing those steps restores the clip",
                 clip && start.clips.size() > fieldPosition && *clip == start.clips[fieldPosition]);
  }
  co_return StageResult();
}

}  // namespace quorvale::devmodes
