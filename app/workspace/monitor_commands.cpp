/*
 * Only the canvas size goes through `Workspace::apply` as a named project edit; the match offer,
 * the size-chosen mark and the guides preference are written straight to their own state.
 */
#include "app/workspace/monitor_commands.hpp"

#include "app/workspace/workspace.hpp"

namespace quorvale::app::MonitorCommands {

void setCanvasSize(Workspace& workspace, std::int64_t width, std::int64_t height,
                   const QString& name) {
  // Kept outside the edit below, so the choice counts even when the size is unchanged.
  workspace.editor().setSequenceSizeChosen(true);
  workspace.editor().setMatchSuggestion(std::nullopt);
  workspace.apply(name, [&](Project& project) { project.sequence.setSize({width, height}); });
}

void dismissMatchSuggestion(Workspace& workspace) {
  workspace.editor().setMatchSuggestion(std::nullopt);
  workspace.editor().setSequenceSizeChosen(true);
}

void toggleSafeAreaGuides(Workspace& workspace) {
  Preferences& preferences = workspace.preferences();
  preferences.setShowSafeAreaGuides(!preferences.showSafeAreaGuides());
}

}  // namespace quorvale::app::MonitorCommands
