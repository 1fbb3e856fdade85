/*
 * Puts a workspace into the state an inspector scene is to show: each function edits the project
 * through the workspace and then, where needed, selects a clip or transition, moves the playhead
 * or opens a tab. Clips are addressed by fixed index, so the project has to be long enough.
 */
#include "devmodes/snapshots/inspector_fixtures.hpp"

#include "core/timeline/clip_ops.hpp"
#include "devmodes/shared/backed_overlays.hpp"
#include "devmodes/snapshots/scene_support.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

const QString setup = QStringLiteral("Setup");

void editClip(Clip& clip) {
  clip.motion.preset = MotionPreset::zoomIn;
  clip.motion.amount = 0.6;
  clip.motion.easing = Easing::easeInOut;
  clip.adjust = ColorAdjust{0.35, 0.12, -0.2, Look::none};
  clip.transform.rotationDegrees = 4.5;
  clip.transitionOut = Transition{TransitionKind::push, 12, Direction::left};
  clip.caption = backedCaption("Sunrise over the ridge", OverlayPosition::bottom, 0.05);
}

void mixClips(Project& project) {
  // Needs at least five clips. The first two get motion, scale and length, the next three a look
  // and a caption, so within the selection these settings differ from clip to clip.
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

void setUpClipScene(app::Workspace& workspace) {
  // The selection comes first, because the edit below applies to whatever is selected. Index 21
  // needs a project of at least 22 clips.
  workspace.selectClips({workspace.project().clips[21].id});
  workspace.applyToSelectedClips(setup, editClip);
  // Read after the edit, so the start frame is that of the changed project. One frame further lies
  // inside the clip, not on its first frame.
  workspace.playback().seek(workspace.index().startFrame(21) + 1);
}

void setUpMixedScene(app::Workspace& workspace) {
  // The same range as in mixClips(), so the clips that differ are the ones selected.
  workspace.selectClips(clipIDs(workspace.project(), 4, 8));
  workspace.apply(setup, mixClips);
}

void setUpTransitionScene(app::Workspace& workspace) {
  workspace.apply(setup, [](Project& project) {
    project.clips.modify(11, [](Clip& clip) {
      clip.transitionOut = Transition{TransitionKind::wipe, 12, Direction::right};
    });
  });
  // Has to name the clip that was just given its outgoing transition.
  workspace.selectTransition(11);
}

void setUpSequenceScene(app::Workspace& workspace) {
  workspace.apply(setup, [](Project& project) {
    project.sequence.fadeInFrames = 12;
    project.sequence.fadeOutFrames = 24;
  });
  workspace.showInspectorTab(InspectorTab::sequence);
}

void setUpAudioScene(app::Workspace& workspace) {
  // Three fields change; the rest of the soundtrack stays as it is.
  workspace.updateSoundtrack(setup, [](Soundtrack& soundtrack) {
    soundtrack.trimInSeconds = 0.5;
    soundtrack.volume = 0.8;
    soundtrack.fadeInSeconds = 1.0;
  });
  workspace.showInspectorTab(InspectorTab::audio);
}

void setUpOverlaysScene(app::Workspace& workspace) {
  workspace.apply(setup, [](Project& project) {
    project.overlay.burnIn =
        backedBurnIn("{filename} \u00b7 {timecode}", OverlayPosition::topLeft, 0.03);
    // Built whole and then assigned, so it replaces an earlier watermark completely. It sits in
    // the corner opposite the burn-in, which keeps the two apart in the frame.
    Watermark watermark;
    watermark.text = "\u00a9 Quorvale Studio";
    watermark.opacity = 0.5;
    watermark.position = OverlayPosition::bottomRight;
    watermark.size = 0.035;
    project.overlay.watermark = watermark;
  });
  workspace.playback().seek(64);
  workspace.showInspectorTab(InspectorTab::overlays);
}

}  // namespace quorvale::devmodes::snapshots
