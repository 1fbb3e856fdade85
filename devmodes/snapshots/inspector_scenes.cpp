// Scenes 10 to 19: the inspector's tabs in the states worth looking at, and two whole windows
// that show the inspector's and the overlays' effect in the program monitor.

#include "app/inspector/inspector_panel.hpp"
#include "app/workspace/workspace.hpp"
#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/inspector_fixtures.hpp"
#include "devmodes/snapshots/scene_support.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

// Builds a new panel and hands its ownership to snapshot. What the picture shows comes from the
// edits, selection and tab already set on the workspace, so callers finish those first.
Outcome snapshotInspector(app::Workspace& workspace, const std::string& name, QSize size,
                          const std::string& description, bool active = true) {
  auto panel = std::make_unique<app::InspectorPanel>(workspace);
  panel->setActive(active);
  return snapshot(std::move(panel), name, size, false, {&workspace}, description);
}

// Both sides go through textScaled at the time of the call, so the frame follows the text size in
// force then; 320 and the given height are the unscaled values.
QSize inspectorSize(double height) {
  return {textScaled(320), textScaled(height)};
}

}  // namespace

// The first failure returns at once, so later pictures are not taken. Each block after the first
// builds its own workspace from the unchanged sample, so no edit leaks from one scene into the
// next.
Outcome inspectorScenes(const Project& sample, const std::filesystem::path& runFolder) {
  // Declared outside the blocks because scene 19, at the very end, draws this workspace again. The
  // owner must live as long as the reference taken from it.
  auto clipMade = makeWindowlessWorkspace(sample);
  app::Workspace& clipWorkspace = clipMade->workspace();
  {
    // These edits and the selection serve three pictures, 10, 11 and 19, so a change to them shows
    // in all three.
    setUpClipScene(clipWorkspace);
    if (auto done = snapshotInspector(clipWorkspace, "10-inspector-clip", inspectorSize(1240),
                                      "Clip tab, one clip: timing, framing (rotated 4.5\u00b0), "
                                      "zoom-in motion, colour, push transition, caption");
        !done)
      return done;
    if (auto done = snapshotWorkspace(clipWorkspace, "11-workspace-inspector",
                                      "The same clip in the full window: inspector at its real "
                                      "size, the caption and colour change in the monitor");
        !done)
      return done;
  }
  {
    auto mixed = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = mixed->workspace();
    setUpMixedScene(workspace);
    if (auto done = snapshotInspector(workspace, "12-inspector-clip-mixed", inspectorSize(1240),
                                      "Clip tab, five clips with differing values: Mixed fields, "
                                      "menus and toggles; edits apply to all five");
        !done)
      return done;
  }
  {
    auto transition = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = transition->workspace();
    setUpTransitionScene(workspace);
    if (auto done = snapshotInspector(workspace, "13-inspector-transition", inspectorSize(520),
                                      "Transition badge selected: the inspector edits just that "
                                      "transition, with the clamp note (3-frame clips)");
        !done)
      return done;
  }
  {
    auto sequence = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = sequence->workspace();
    setUpSequenceScene(workspace);
    if (auto done = snapshotInspector(
            workspace, "14-inspector-sequence", inspectorSize(1240),
            "Sequence tab: canvas preset and size, frame rate and keep-frames choice, default "
            "duration, Fit to, framing, fades, new-clip defaults, summary");
        !done)
      return done;
  }
  {
    // A copy, since the other scenes use sample too. The soundtrack is dropped before the
    // workspace is built, so the project opens without one and no edit is needed.
    Project silentProject = sample;
    silentProject.soundtrack.reset();
    auto silent = makeWindowlessWorkspace(silentProject);
    app::Workspace& workspace = silent->workspace();
    // No fixture runs for this scene, so the tab has to be chosen here.
    workspace.showInspectorTab(InspectorTab::audio);
    if (auto done = snapshotInspector(
            workspace, "15-inspector-audio-empty", inspectorSize(520),
            "Audio tab with no soundtrack: empty state and Choose Audio File\u2026");
        !done)
      return done;
  }
  {
    auto audio = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = audio->workspace();
    setUpAudioScene(workspace);
    if (auto done = snapshotInspector(workspace, "16-inspector-audio", inspectorSize(760),
                                      "Audio tab with a soundtrack: file card, volume and mute, "
                                      "start point, fades, loop, length note, Fit Clips to Audio");
        !done)
      return done;
  }
  {
    auto overlays = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = overlays->workspace();
    setUpOverlaysScene(workspace);
    if (auto done = snapshotInspector(workspace, "17-inspector-overlays", inspectorSize(900),
                                      "Overlays tab: burn-in with tokens and a live preview of its "
                                      "text, text watermark with opacity, position and size");
        !done)
      return done;
    // Reuses the workspace of scene 17, so the monitor shows the same burn-in and watermark whose
    // fields are in that picture.
    if (auto done = snapshotWorkspace(
            workspace, "18-workspace-overlays",
            "Burn-in (top left) and watermark (bottom right) in the program monitor");
        !done)
      return done;
  }

  // The only use of runFolder here. These scenes run before 19, so a failure in them leaves the
  // narrow picture out.
  if (auto done = exportScenes(sample, runFolder); !done) return done;

  // Needs the selection and edits made for scene 10 to be still in place. It gives its own size
  // because inspectorSize fixes the width at 320, and it alone draws an inactive panel.
  return snapshotInspector(clipWorkspace, "19-inspector-narrow", {textScaled(260), textScaled(900)},
                           "Clip tab at the minimum inspector width (260 pt at Small text): "
                           "labels and fields still fit",
                           false);
}

}  // namespace quorvale::devmodes::snapshots
