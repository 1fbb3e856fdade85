/*
 * Compares two renders of each widget to find any that draw differently after the text size
 * changes under them. checkLiveSwitches builds three workspaces and an ordered list of subjects,
 * runLiveSwitchChecks renders each one twice, and compareLiveSwitch judges the pair. The subjects
 * share the application preferences and in part their workspaces, so what one fixture sets is
 * still there for the next. Mismatches are counted and reported at the end, while a failed render
 * or write stops the run.
 */
#include "devmodes/snapshots/live_switch_checks.hpp"

#include <cstdio>

#include "app/inspector/inspector_panel.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/settings/preferences.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/shell/shortcut_sheet.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"
#include "core/model/export_preset.hpp"
#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/pixel_difference.hpp"
#include "devmodes/snapshots/scene_support.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

// Takes over a throwaway sheet and destroys it on return; only the size is kept. A sheet that is a
// window of its own is first made a plain widget, so it is not measured as a top-level window.
QSize measured(std::unique_ptr<QWidget> sheet) {
  if (sheet->isWindow()) sheet->setWindowFlags(Qt::Widget);
  return fittingSize(*sheet);
}

}  // namespace

app::TextSize otherTextSize(app::TextSize run) {
  return run == app::TextSize::large ? app::TextSize::small : app::TextSize::large;
}

std::expected<bool, std::string> compareLiveSwitch(const std::string& name, const QImage& fresh,
                                                   const QImage& switched, app::TextSize run) {
  // A fraction, not a percentage: 2 changed pixels in 1000 give 0.002, which is printed as 0.200
  // %.
  const double difference = pixelDifference(fresh, switched);
  const bool passed = isWithinLiveSwitchTolerance(difference);
  const std::string from(app::title(otherTextSize(run)));
  const std::string to(app::title(run));
  if (passed)
    std::printf(
        "\u2713 live switch %s \u2192 %s matches a fresh render: %s (%.3f %% of pixels differ)\n",
        from.c_str(), to.c_str(), name.c_str(), difference * 100);
  else
    std::printf(
        "\u2717 live switch %s \u2192 %s differs from a fresh render: %s (%.2f %% of pixels "
        "differ)\n",
        from.c_str(), to.c_str(), name.c_str(), difference * 100);
  if (passed) return true;
  const auto& folder = SnapshotOutput::shared().directory;
  for (const auto& [label, picture] : {std::pair{"fresh", &fresh}, {"switched", &switched}}) {
    // A null picture has nothing to write; it is skipped and the subject still fails.
    if (picture->isNull()) continue;
    if (auto written = writePng(*picture, folder / ("live-" + name + "-" + label + ".png"));
        !written)
      return std::unexpected(written.error());
  }
  // A mismatch is a value, not an error, so the caller can count it and go on to the next subject.
  return false;
}

Outcome runLiveSwitchChecks(const std::vector<LiveSubject>& subjects) {
  app::Preferences& preferences = app::Preferences::shared();
  const app::TextSize run = preferences.textSize();
  const app::TextSize other = otherTextSize(run);
  std::int64_t failures = 0;
  for (const LiveSubject& subject : subjects) {
    // A subject without a fixture keeps the state the previous one left. The test is needed
    // because calling an empty std::function throws.
    if (subject.fixture) subject.fixture();
    // Asked after the fixture and before the switch, so it is worked out at the run's text size.
    // Both renders use it, since pictures of different sizes do not match.
    const QSize size = subject.size();
    auto fresh =
        render(subject.make(), {subject.name, size, subject.workspaces, subject.titled, {}});
    if (!fresh) return std::unexpected(fresh.error());
    preferences.setTextSize(other);
    // The widget is made while the other size is set; the callback puts the run's size back during
    // the render. That also leaves the preference as the next subject needs it.
    auto switched = render(subject.make(), {subject.name, size, subject.workspaces, subject.titled,
                                            [&preferences, run] { preferences.setTextSize(run); }});
    if (!switched) return std::unexpected(switched.error());
    auto passed = compareLiveSwitch(subject.name, fresh->image, switched->image, run);
    if (!passed) return std::unexpected(passed.error());
    if (!*passed) ++failures;
  }
  if (failures > 0) return std::unexpected(liveSwitchDiffers(failures));
  return {};
}

Outcome checkLiveSwitches(const Project& sample) {
  app::Preferences& preferences = app::Preferences::shared();
  // These owners must outlive the run, because the factories and fixtures below hold bare pointers
  // into them.
  auto clip = makeWindowlessWorkspace(sample);
  auto sequence = makeWindowlessWorkspace(sample);
  auto welcome = makeWindowlessWorkspace(Project{});
  app::Workspace* clipWorkspace = &clip->workspace();
  app::Workspace* sequenceWorkspace = &sequence->workspace();
  app::Workspace* welcomeWorkspace = &welcome->workspace();
  const ExportSettings settings = quorvale::settings(ExportPreset::highQualityH264);
  const auto window = [] { return QSize(1440, 900); };
  // A callable rather than a value, so textScaled runs when the subject's turn comes.
  const auto inspector = [] { return QSize(textScaled(320), textScaled(900)); };
  const auto welcomeSize = [] {
    return QSize(app::WelcomeSheet::sheetWidth, app::WelcomeSheet::sheetHeight);
  };
  // Called three times in a check: once for a sheet to measure and twice for the renders. All
  // three get the same settings.
  const auto exportSheet = [clipWorkspace, settings] {
    auto sheet = std::make_unique<app::ExportSheet>(*clipWorkspace);
    sheet->setSettings(settings);
    return std::unique_ptr<QWidget>(std::move(sheet));
  };
  const auto shortcutSheet = [] { return std::unique_ptr<QWidget>(new app::ShortcutSheet); };
  const auto inspectorPanel = [sequenceWorkspace] {
    auto panel = std::make_unique<app::InspectorPanel>(*sequenceWorkspace);
    panel->setActive(true);
    return std::unique_ptr<QWidget>(std::move(panel));
  };
  const auto welcomeSheet = [welcomeWorkspace] {
    return std::unique_ptr<QWidget>(new app::WelcomeSheet(*welcomeWorkspace, nullptr));
  };
  // Moves the flow on by one page, so welcome-2 to welcome-4 depend on welcome-1 having run and on
  // their order. A fixture runs once per subject, so both renders show the same page.
  const auto continueWelcome = [welcomeWorkspace] {
    app::WelcomeFlow::of(*welcomeWorkspace).continueWelcome();
  };

  std::vector<LiveSubject> subjects{
      {"workspace-clip",
       [clipWorkspace] {
         // Index 21 is the 22nd clip, so the sample needs at least that many. With clips of three
         // frames it starts at frame 63, and 64 is one frame inside it.
         clipWorkspace->selectClips({clipWorkspace->project().clips[21].id});
         clipWorkspace->playback().seek(64);
       },
       [clipWorkspace] { return workspaceWindow(*clipWorkspace); },
       true,
       {clipWorkspace},
       window},
      {"workspace-sequence",
       [sequenceWorkspace, &preferences] {
         sequenceWorkspace->showInspectorTab(InspectorTab::sequence);
         // List view and guides are application preferences, so they stay on for workspace-tour as
         // well, until the inspector-audio fixture turns them back.
         preferences.setBinViewMode(app::BinViewMode::list);
         preferences.setShowSafeAreaGuides(true);
       },
       [sequenceWorkspace] { return workspaceWindow(*sequenceWorkspace); },
       true,
       {sequenceWorkspace},
       window},
      {"workspace-tour",
       [sequenceWorkspace] { sequenceWorkspace->editor().setTour(TourStep::inspector); },
       [sequenceWorkspace] { return workspaceWindow(*sequenceWorkspace); },
       true,
       {sequenceWorkspace},
       window},
      {"inspector-audio",
       [sequenceWorkspace, &preferences] {
         // Clears what the two subjects before this one left behind: the tour, the list view and
         // the guides.
         sequenceWorkspace->editor().setTour(std::nullopt);
         preferences.setBinViewMode(app::BinViewMode::grid);
         preferences.setShowSafeAreaGuides(false);
         sequenceWorkspace->showInspectorTab(InspectorTab::audio);
       },
       inspectorPanel,
       false,
       {sequenceWorkspace},
       inspector},
      {"inspector-overlays",
       [sequenceWorkspace] { sequenceWorkspace->showInspectorTab(InspectorTab::overlays); },
       inspectorPanel,
       false,
       {sequenceWorkspace},
       inspector},
      {"export-sheet",
       {},
       exportSheet,
       false,
       {clipWorkspace},
       [exportSheet] { return measured(exportSheet()); }},
      {"shortcut-sheet",
       {},
       shortcutSheet,
       false,
       {clipWorkspace},
       [shortcutSheet] { return measured(shortcutSheet()); }},
      {"welcome-1",
       [welcomeWorkspace] {
         app::WelcomeFlow& flow = app::WelcomeFlow::of(*welcomeWorkspace);
         flow.presentWelcome();
         flow.chooseTemplate(ProjectTemplate::slideshow);
       },
       welcomeSheet,
       false,
       {welcomeWorkspace},
       welcomeSize},
      {"welcome-2", continueWelcome, welcomeSheet, false, {welcomeWorkspace}, welcomeSize},
      {"welcome-3", continueWelcome, welcomeSheet, false, {welcomeWorkspace}, welcomeSize},
      {"welcome-4", continueWelcome, welcomeSheet, false, {welcomeWorkspace}, welcomeSize},
  };
  return runLiveSwitchChecks(subjects);
}

}  // namespace quorvale::devmodes::snapshots
