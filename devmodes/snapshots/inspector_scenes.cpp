// Scenes 10 to 19: the inspector's tabs in the states worth looking at, and two whole windows
// that show the inspector's and the overlays' effect in the program monitor.

#include "app/inspector/inspector_panel.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/clip_ops.hpp"
#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/scene_support.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

Outcome snapshotInspector(app::Workspace& workspace, const std::string& name, QSize size,
                          const std::string& description, bool active = true) {
  auto panel = std::make_unique<app::InspectorPanel>(workspace);
  panel->setActive(active);
  return snapshot(std::move(panel), name, size, false, {&workspace}, description);
}

QSize inspectorSize(double height) {
  return {textScaled(320), textScaled(height)};
}

void editClip(Clip& clip) {
  clip.motion.preset = MotionPreset::zoomIn;
  clip.motion.amount = 0.6;
  clip.motion.easing = Easing::easeInOut;
  clip.adjust = ColorAdjust{0.35, 0.12, -0.2, Look::none};
  clip.transform.rotationDegrees = 4.5;
  clip.transitionOut = Transition{TransitionKind::push, 12, Direction::left};
  Caption caption;
  caption.text = "Sunrise over the ridge";
  caption.position = OverlayPosition::bottom;
  caption.size = 0.05;
  caption.color = RGBA::white();
  caption.backing = true;
  clip.caption = caption;
}

void mixClips(Project& project) {
  const std::vector<Uuid> ids = clipIDs(project, 4, 8);
  const ClipScope moving = ClipScope::clips({ids[0], ids[1]});
  ClipOps::updateClips(moving, project, [](Clip& clip) {
    clip.motion.preset = MotionPreset::panLeft;
    clip.motion.amount = 0.4;
    clip.motion.easing = Easing::easeInOut;
    clip.transform.scale = 1.2;
    clip.durationFrames = 5;
  });
  const ClipScope mono = ClipScope::clips({ids[2], ids[3], ids[4]});
  ClipOps::updateClips(mono, project, [](Clip& clip) {
    clip.adjust.look = Look::mono;
    Caption caption;
    caption.text = "Morning";
    clip.caption = caption;
  });
}

}  // namespace

Outcome inspectorScenes(const Project& sample, const std::filesystem::path& runFolder) {
  auto clipMade = makeWindowlessWorkspace(sample);
  app::Workspace& clipWorkspace = clipMade->workspace();
  {
    const Uuid edited = sample.clips[21].id;
    clipWorkspace.selectClips({edited});
    clipWorkspace.applyToSelectedClips(QStringLiteral("Setup"), editClip);
    clipWorkspace.playback().seek(clipWorkspace.index().startFrame(21) + 1);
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
    workspace.selectClips(clipIDs(sample, 4, 8));
    workspace.apply(QStringLiteral("Setup"), mixClips);
    if (auto done = snapshotInspector(workspace, "12-inspector-clip-mixed", inspectorSize(1240),
                                      "Clip tab, five clips with differing values: Mixed fields, "
                                      "menus and toggles; edits apply to all five");
        !done)
      return done;
  }
  {
    auto transition = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = transition->workspace();
    workspace.apply(QStringLiteral("Setup"), [](Project& project) {
      project.clips.modify(11, [](Clip& clip) {
        clip.transitionOut = Transition{TransitionKind::wipe, 12, Direction::right};
      });
    });
    workspace.selectTransition(11);
    if (auto done = snapshotInspector(workspace, "13-inspector-transition", inspectorSize(520),
                                      "Transition badge selected: the inspector edits just that "
                                      "transition, with the clamp note (3-frame clips)");
        !done)
      return done;
  }
  {
    auto sequence = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = sequence->workspace();
    workspace.apply(QStringLiteral("Setup"), [](Project& project) {
      project.sequence.fadeInFrames = 12;
      project.sequence.fadeOutFrames = 24;
    });
    workspace.showInspectorTab(InspectorTab::sequence);
    if (auto done = snapshotInspector(
            workspace, "14-inspector-sequence", inspectorSize(1240),
            "Sequence tab: canvas preset and size, frame rate and keep-frames choice, default "
            "duration, Fit to, framing, fades, new-clip defaults, summary");
        !done)
      return done;
  }
  {
    Project silentProject = sample;
    silentProject.soundtrack.reset();
    auto silent = makeWindowlessWorkspace(silentProject);
    app::Workspace& workspace = silent->workspace();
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
    workspace.updateSoundtrack(QStringLiteral("Setup"), [](Soundtrack& soundtrack) {
      soundtrack.trimInSeconds = 0.5;
      soundtrack.volume = 0.8;
      soundtrack.fadeInSeconds = 1.0;
    });
    workspace.showInspectorTab(InspectorTab::audio);
    if (auto done = snapshotInspector(workspace, "16-inspector-audio", inspectorSize(760),
                                      "Audio tab with a soundtrack: file card, volume and mute, "
                                      "start point, fades, loop, length note, Fit Clips to Audio");
        !done)
      return done;
  }
  {
    auto overlays = makeWindowlessWorkspace(sample);
    app::Workspace& workspace = overlays->workspace();
    workspace.apply(QStringLiteral("Setup"), [](Project& project) {
      BurnIn burnIn;
      burnIn.templateText = "{filename} \u00b7 {timecode}";
      burnIn.position = OverlayPosition::topLeft;
      burnIn.size = 0.03;
      burnIn.color = RGBA::white();
      burnIn.backing = true;
      project.overlay.burnIn = burnIn;
      Watermark watermark;
      watermark.text = "\u00a9 Quorvale Studio";
      watermark.opacity = 0.5;
      watermark.position = OverlayPosition::bottomRight;
      watermark.size = 0.035;
      project.overlay.watermark = watermark;
    });
    workspace.playback().seek(64);
    workspace.showInspectorTab(InspectorTab::overlays);
    if (auto done = snapshotInspector(workspace, "17-inspector-overlays", inspectorSize(900),
                                      "Overlays tab: burn-in with tokens and a live preview of its "
                                      "text, text watermark with opacity, position and size");
        !done)
      return done;
    if (auto done = snapshotWorkspace(
            workspace, "18-workspace-overlays",
            "Burn-in (top left) and watermark (bottom right) in the program monitor");
        !done)
      return done;
  }

  if (auto done = exportScenes(sample, runFolder); !done) return done;

  return snapshotInspector(clipWorkspace, "19-inspector-narrow", {textScaled(260), textScaled(900)},
                           "Clip tab at the minimum inspector width (260 pt at Small text): "
                           "labels and fields still fit",
                           false);
}

}  // namespace quorvale::devmodes::snapshots
