// Scenes 27 to 43: the welcome pages, the tour over a real workspace, the keyboard-shortcut
// sheet, the safe-area guides, the export notice, the Sequence tab's resets and the relink
// sheet with a moved watermark image. Scene 44 (the icon) follows.

#include <array>
#include <cstdio>

#include "app/exporting/export_notifier.hpp"
#include "app/inspector/inspector_panel.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/settings/preferences.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/sheets/relink_sheet.hpp"
#include "app/shell/shortcut_sheet.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"
#include "core/model/export_preset.hpp"
#include "core/model/sequence_preset.hpp"
#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/scene_support.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

// Indexed together with allTourSteps in tourScenes, so the two need the same order, and a sixth
// step there would need a sixth name here.
constexpr std::array<const char*, 5> stepNames{"media", "timeline", "program", "inspector",
                                               "export"};

// Makes a new sheet for each picture. The page and the choices come from the workspace's
// WelcomeFlow, so the caller moves the flow first and then calls this.
Outcome snapshotWelcome(app::Workspace& workspace, const std::string& name,
                        const std::string& description) {
  return snapshot(std::make_unique<app::WelcomeSheet>(workspace, nullptr), name,
                  {app::WelcomeSheet::sheetWidth, app::WelcomeSheet::sheetHeight}, false,
                  {&workspace}, description);
}

// One flow is walked from page 1 to page 4 and drawn on the way as 27, 28, 30 and 31; 29 uses a
// second flow. The calls must stay in page order, since continueWelcome moves on from wherever the
// flow stands.
Outcome welcomeScenes() {
  auto first = makeWindowlessWorkspace(Project{});
  app::WelcomeFlow& flow = app::WelcomeFlow::of(first->workspace());
  flow.presentWelcome();
  flow.chooseTemplate(ProjectTemplate::timelapse);
  if (auto done = snapshotWelcome(first->workspace(), "27-welcome-1-intent",
                                  "Welcome, page 1: what are you making? Timelapse selected; each "
                                  "card shows what one photo becomes");
      !done)
    return done;
  flow.continueWelcome();
  flow.chooseShape(CanvasShape::vertical);
  if (auto done = snapshotWelcome(first->workspace(), "28-welcome-2-shape",
                                  "Welcome, page 2: 9:16 chosen for a timelapse \u2014 the preview "
                                  "shows a 3:2 photo filling the vertical frame; 24 fps");
      !done)
    return done;
  {
    // A separate workspace keeps the slideshow choices out of the first flow, which goes on to
    // pages 3 and 4 as a vertical timelapse. Being new, it has to pass page 1 itself to reach page
    // 2.
    auto second = makeWindowlessWorkspace(Project{});
    app::WelcomeFlow& other = app::WelcomeFlow::of(second->workspace());
    other.presentWelcome();
    other.chooseTemplate(ProjectTemplate::slideshow);
    other.continueWelcome();
    other.chooseShape(CanvasShape::portrait);
    if (auto done = snapshotWelcome(second->workspace(), "29-welcome-2-shape-slideshow",
                                    "Welcome, page 2 for a slideshow in 4:5: the photo fits whole "
                                    "over a blurred copy; 30 fps");
        !done)
      return done;
  }
  flow.continueWelcome();
  if (auto done = snapshotWelcome(first->workspace(), "30-welcome-3-workspace",
                                  "Welcome, page 3: the four panels, numbered, and the five keys "
                                  "worth knowing (from the shortcut catalog)");
      !done)
    return done;
  flow.continueWelcome();
  return snapshotWelcome(first->workspace(), "31-welcome-4-start",
                         "Welcome, page 4: Import Images\u2026, Try the Sample Project, Start "
                         "Empty; the tour checkbox; the chosen setup");
}

Outcome tourScenes(const Project& sample) {
  auto made = makeWindowlessWorkspace(sample);
  app::Workspace& workspace = made->workspace();
  workspace.playback().seek(60);
  // Index 20 is the 21st clip; with clips of three frames it starts at frame 60, where the
  // playhead was just put.
  workspace.selectClips({workspace.project().clips[20].id});
  // Held by reference, so each pass of the loop sees the record as the latest picture left it.
  app::TourLayoutRecord& record = app::WelcomeFlow::of(workspace).tourLayout();
  for (std::size_t n = 0; n < allTourSteps.size(); ++n) {
    const TourStep step = allTourSteps[n];
    workspace.editor().setTour(step);
    // n counts from 0: the first step gives 32-tour-1-media and the last 36-tour-5-export, which
    // leaves 37 free for the picture after the loop.
    const std::string name =
        std::to_string(n + 32) + "-tour-" + std::to_string(n + 1) + "-" + stepNames[n];
    const std::string description = "Tour step " + std::to_string(n + 1) +
                                    " of 5 over the real workspace: " + std::string(title(step));
    if (auto done = snapshotWorkspace(workspace, name, description); !done) return done;
    // Read only once the picture is taken. With no recorded layout nothing is printed, and the
    // scene still counts as done.
    if (const auto& entry = record.latest)
      std::printf("    tour %s: target %s, callout %s on %s, container %s\n", stepNames[n],
                  rectText(entry->target).c_str(), rectText(entry->callout).c_str(),
                  std::string(rawValue(entry->edge)).c_str(), rectText(entry->container).c_str());
  }
  // The loop ended on the last step, so the tour is taken back to the third.
  workspace.editor().setTour(TourStep::program);
  if (auto done = snapshotWorkspace(workspace, "37-tour-minimum-window",
                                    "Tour step 3 at the minimum window size (1100 \u00d7 700): the "
                                    "callout moves to stay inside the window",
                                    {1100, 700});
      !done)
    return done;
  // The shortcut sheet is drawn with the same workspace, so the tour has to end before it.
  if (workspace.editor().tour()) workspace.editor().setTour(std::nullopt);

  return snapshotSheet(std::make_unique<app::ShortcutSheet>(), "38-shortcuts", workspace,
                       "Keyboard Shortcuts (Ctrl+/), generated from the same catalog as the menus "
                       "and key router");
}

Outcome guideScenes(const Project& sample) {
  // An application preference, not a part of this workspace: it stays on after the return, until
  // noticeScene turns it off.
  app::Preferences::shared().setShowSafeAreaGuides(true);
  auto made = makeWindowlessWorkspace(sample);
  app::Workspace& workspace = made->workspace();
  workspace.playback().seek(72);
  if (auto done = snapshotWorkspace(workspace, "39-guides-landscape",
                                    "Safe-area guides on (toolbar button lit): action-safe 93 %, "
                                    "title-safe 90 %, centre cross");
      !done)
    return done;
  const SequencePreset& vertical = SequencePreset::vertical();
  // Changes the workspace that was just drawn instead of making a new one, so pictures 39 and 40
  // show the same project in two shapes.
  workspace.setCanvasSize(vertical.width, vertical.height,
                          QStringLiteral("Use ") + QString::fromStdString(vertical.name));
  return snapshotWorkspace(workspace, "40-guides-vertical",
                           "Vertical 9:16 sequence: action/title-safe plus the app-interface zone "
                           "(top 12 %, bottom 20 %, sides) tinted");
}

Outcome noticeScene(const Project& sample, const std::filesystem::path& runFolder) {
  app::Preferences::shared().setShowSafeAreaGuides(false);
  auto made = makeWindowlessWorkspace(sample);
  app::Workspace& workspace = made->workspace();
  workspace.playback().seek(72);
  const ExportSettings settings = quorvale::settings(ExportPreset::highQualityH264);
  app::ExportNotifier& notifier = app::ExportNotifier::shared();
  using Permission = app::ExportNotifier::Permission;
  // The permission is set by hand only on a notifier that does not use the system, and only when
  // it differs. The picture needs the state in which nothing has been asked yet.
  if (!notifier.usesSystem() && notifier.permission() != Permission::notDetermined)
    notifier.setPermission(Permission::notDetermined);
  app::ExportSession& session = workspace.exportSession();
  // Puts the session into the exporting state with fixed progress before the sheet is built, so
  // the sheet has an export to show. Session and sheet are given the same settings.
  session.presentState(app::ExportSession::Exporting{}, ExportProgress{410, 1440, 3.2},
                       runFolder / "Sunrise Timelapse.mp4", settings);
  auto sheet = std::make_unique<app::ExportSheet>(workspace);
  sheet->setSettings(settings);
  const Outcome done = snapshotSheet(
      std::move(sheet), "41-export-progress-notify", workspace,
      "Exporting: \u201cNotify me when it's done\u201d asks for notification permission only when "
      "clicked; the taskbar entry asks for attention either way");
  if (!done) return done;
  // Leaves the permission unavailable for the scenes that follow, whatever it was before this one.
  if (!notifier.usesSystem() && notifier.permission() != Permission::unavailable)
    notifier.setPermission(Permission::unavailable);
  // Back to idle, with progress, file and settings cleared, before the workspace goes away at the
  // end of the function.
  session.presentState(app::ExportSession::Idle{}, std::nullopt, std::nullopt, std::nullopt);
  return {};
}

Outcome resetsScene(const Project& sample) {
  auto made = makeWindowlessWorkspace(sample);
  app::Workspace& workspace = made->workspace();
  // No edits are made first, so the tab shows the sample's own values.
  workspace.showInspectorTab(InspectorTab::sequence);
  auto panel = std::make_unique<app::InspectorPanel>(workspace);
  panel->setActive(true);
  return snapshot(std::move(panel), "42-inspector-sequence-resets",
                  {textScaled(320), textScaled(900)}, false, {&workspace},
                  "Sequence tab: Canvas, Timing and Framing each have Reset (to the new-document "
                  "setup)");
}

Outcome watermarkRelinkScene(const Project& sample, const std::filesystem::path& runFolder) {
  // A copy, so the sample stays as it was. Both changes below are made before a workspace is built
  // on it, which makes them part of the opened project and not edits.
  Project moved = sample;
  Watermark watermark;
  watermark.imagePath = (runFolder / "Old Logos" / "Studio Logo.png").string();
  watermark.opacity = 0.6;
  watermark.position = OverlayPosition::bottomRight;
  watermark.size = 0.04;
  moved.overlay.watermark = watermark;
  // One photo is pointed at another path too, so the watermark is not the only moved file in the
  // project.
  moved.assets.modify(4, [&](MediaAsset& asset) {
    asset.path = (runFolder / "Card 2" / "DCIM" / "Sunrise 005.jpg").string();
  });
  auto made = makeWindowlessWorkspace(moved);
  return snapshotSheet(std::make_unique<app::RelinkSheet>(made->workspace()), "43-relink-watermark",
                       made->workspace(),
                       "Relink Offline Media with a moved watermark image: it gets its own row and "
                       "Locate\u2026");
}

}  // namespace

// Runs the groups in picture order and stops at the first failure. noticeScene has to follow
// guideScenes, or the guides would stay on for the later scenes.
Outcome onboardingScenes(const Project& sample, const std::filesystem::path& runFolder) {
  if (auto done = welcomeScenes(); !done) return done;
  if (auto done = tourScenes(sample); !done) return done;
  if (auto done = guideScenes(sample); !done) return done;
  if (auto done = noticeScene(sample, runFolder); !done) return done;
  if (auto done = resetsScene(sample); !done) return done;
  if (auto done = watermarkRelinkScene(sample, runFolder); !done) return done;
  return snapshotAppIcon();
}

}  // namespace quorvale::devmodes::snapshots
