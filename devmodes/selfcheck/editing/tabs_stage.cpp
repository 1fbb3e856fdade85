// The inspector's tab policy as a user meets it: a selection shows the Clip tab, a tab picked
// with a clip selected stays put, a cleared selection lets go of it, and a transition badge
// shows the clip that owns the transition.

#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

StageTask checkInspectorTabs(M2bContext& context) {
  constexpr std::string_view phase = "Inspector tabs";
  SmokeChecks& checks = context.checks;
  checks.phase(phase);
  // The highest position used below is 11, so at least 12 clips are needed.
  if (!holdsWhatStageUses(context, phase, projectOf(context).clips.size() >= 12))
    co_return StageResult();

  app::Workspace& workspace = workspaceOf(context);
  // Looks the clip up in the current project on each call, so no reference is kept across the edit
  // further down.
  const auto idAt = [&workspace](std::size_t position) {
    return workspace.project().clips[position].id;
  };
  const auto tabs = [&workspace] { return workspace.editor().inspectorTabs(); };
  using Modifier = SelectionLogic::Modifier;

  // Starts with nothing selected and another tab showing; otherwise the first check could pass
  // without any switch.
  workspace.clearSelection();
  workspace.showInspectorTab(InspectorTab::sequence);
  workspace.selectClips({idAt(3)});
  checks.check("selecting a clip brings up the Clip tab", tabs().tab() == InspectorTab::clip);

  workspace.showInspectorTab(InspectorTab::overlays);
  // Two clicks in a row, so the picked tab has to survive more than one change of selection.
  workspace.selectTimelineClip(5, Modifier::none);
  workspace.selectTimelineClip(6, Modifier::none);
  checks.check("a tab picked while a clip is selected stays put as other clips are clicked",
               tabs().tab() == InspectorTab::overlays && tabs().isPinned());

  // Clearing must drop the pin: if it stayed, clicking position 7 would still show Overlays.
  workspace.selectTimelineClip(std::nullopt, Modifier::none);
  workspace.selectTimelineClip(7, Modifier::none);
  checks.check("after clearing the selection, a fresh selection shows Clip again",
               tabs().tab() == InspectorTab::clip);

  workspace.selectTransition(2);
  // Gives the clip at position 11 an outgoing transition, so that there is a badge to select. This
  // is the stage's one project edit.
  workspace.apply(QStringLiteral("Setup"), [](Project& project) {
    project.clips.modify(11,
                         [](Clip& clip) { clip.transitionOut = stage_edits::setupTransition(); });
  });
  // Moves away from the Clip tab, so the check below has to see it come back.
  workspace.showInspectorTab(InspectorTab::audio);
  workspace.selectTransition(11);
  checks.check(
      "selecting a transition badge shows Clip, which edits that transition",
      tabs().tab() == InspectorTab::clip && workspace.inspectedClipIDs() == app::IDSet{idAt(11)});

  // One undo answers the one "Setup" edit and hands the next stage the project as it was. The
  // workspace reference and the lambdas built on it aren't used past the suspension that follows.
  undo(context);
  auto settling = pause(context);
  if (auto settled = co_await std::move(settling); !settled) co_return settled;
  co_return StageResult();
}

}  // namespace quorvale::devmodes
