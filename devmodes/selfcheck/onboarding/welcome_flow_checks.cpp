/*
 * Drives the welcome flow of a running app and records what it finds in run.checks. The first
 * stage waits for the sheet, walks each case through the pages, an import and an undo, then
 * finishes the flow, ends the tour and opens a second window. It leaves a saved setup, completed
 * onboarding and a seen tour in the preferences, and the second-launch stage depends on exactly
 * these. A wrong result is a failed check and the stage goes on where it can; an error ends it.
 * After waits, lost(run) is asked before the workspace is used again, because the window may have
 * closed meanwhile.
 */
#include "devmodes/selfcheck/onboarding/welcome_flow_checks.hpp"

#include <algorithm>
#include <set>

#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "devmodes/selfcheck/harness/app_documents.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/onboarding/welcome_cases.hpp"
#include "devmodes/selfcheck/run/fixtures.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/textsize/text_size_stages.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

constexpr std::string_view pageName(app::WelcomePage page) {
  // There is no default, so compilers that warn about unhandled enumerators can point here when a
  // page is added. The return below serves values outside the enum.
  switch (page) {
    case app::WelcomePage::intent:
      return "intent";
    case app::WelcomePage::shape:
      return "shape";
    case app::WelcomePage::workspace:
      return "workspace";
    case app::WelcomePage::start:
      return "start";
  }
  return {};
}

// Looks the model up afresh on each call, since the flow can replace it between cases. Null means
// that the workspace is gone or its flow has no model.
app::WelcomeModel* welcomeModel(RunState& run) {
  app::Workspace* workspace = run.workspace.data();
  return workspace != nullptr ? app::WelcomeFlow::of(*workspace).model() : nullptr;
}

bool firstDocumentUntouched(RunState& run) {
  const std::vector<app::MainWindow*> windows = run.controller.windows();
  // With no window open the answer is false, so a vanished document doesn't pass as untouched.
  return !windows.empty() && windows.front()->undoStack().isClean() &&
         !windows.front()->isWindowModified();
}

// One case through the intent and shape pages, its import and its undo.
StageTask walkCase(RunState& run, const WelcomeCase& walked, const Paths& fixture) {
  // Expects a fresh document and a model still on the intent page. It leaves the model on the
  // workspace page and the document without clips but with the case's setup.
  SmokeChecks& checks = run.checks;
  const std::string label = caseLabel(walked);
  app::Workspace& workspace = workspaceOf(run);
  app::WelcomeFlow& flow = app::WelcomeFlow::of(workspace);

  flow.chooseTemplate(walked.projectTemplate);
  flow.continueWelcome();
  // Read between the two pages, because the shape page can replace the rate and with it the length
  // of a still.
  const FrameRate firstRate = workspace.sequence().frameRate;
  const std::int64_t firstStill = workspace.sequence().defaultClipFrames.value();
  flow.chooseShape(walked.shape);
  // Without a picked rate the template's own has to survive the shape page.
  if (walked.rate) flow.chooseFrameRate(*walked.rate);
  flow.continueWelcome();
  co_await settle(run.waits);
  // The references above were taken before the wait, so this must come before their next use.
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  // A copy, kept to compare with the sequence after the undo below.
  const SequenceSettings applied = workspace.sequence();
  const app::WelcomeModel* model = flow.model();
  // The model may be gone by now; an empty page then fails the check and reads "none" in its
  // detail.
  const auto page = model != nullptr ? std::optional(model->page()) : std::nullopt;
  const std::vector<std::string> mismatches = sequenceMismatches(applied, walked);
  checks.check(label + ": the sequence gets exactly what the intent and shape promise",
               mismatches.empty() && page == app::WelcomePage::workspace, [&] {
                 return listText(mismatches) + ", page " +
                        std::string(page ? pageName(*page) : "none");
               });
  // Page 1 knows no picked rate yet, so a slideshow still has 90 frames there in both cases. The
  // one at 24 fps gets its 72 only on the shape page. The other templates keep the same frame
  // count at any rate used here.
  const std::int64_t promisedStill =
      walked.projectTemplate == ProjectTemplate::slideshow ? 90 : walked.frames;
  checks.check(
      label + ": page 1 already applied the intent",
      firstRate == defaultFrameRate(walked.projectTemplate) && firstStill == promisedStill);
  // A missing undo stack counts as nothing to undo.
  checks.check(label + ": set up silently on the fresh document (no undo step, not edited)",
               (run.undo.isNull() || !run.undo->canUndo()) && firstDocumentUntouched(run));

  auto importing = importFiles(run.waits, run.workspace, fixture, std::nullopt, workLimit);
  auto imported = co_await std::move(importing);
  // An import that doesn't finish ends the whole stage, as the checks below would only repeat that
  // failure.
  if (!imported)
    co_return std::unexpected(
        timedOutWaitingFor(run, "the import of Welcome 4x3", imported.error()));
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check(label + ": new clips get the promised duration, framing, transition and motion",
               newClipsFollowSetup(workspace.project(), walked),
               [&workspace] { return listText(clipEntries(workspace.project())); });
  // The pictures are 4:3 and no case has that shape, so each import gives a reason for the
  // suggestion. Only the size chosen in the flow should hold it back, hence the second condition.
  checks.check(
      label + ": importing 4:3 photos afterwards doesn't bring up the Match banner",
      !workspace.editor().matchSuggestion().has_value() && workspace.editor().sequenceSizeChosen());

  // One step has to take back all four clips. The sequence must still equal the copy made before
  // the import, which shows that the setup isn't part of that step. Without a stack nothing is
  // undone and the check fails on the remaining clips.
  if (QUndoStack* stack = run.undo.data()) stack->undo();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check(label + ": the import undoes on its own, leaving the setup",
               workspace.project().clips.empty() && workspace.sequence() == applied);
  co_return StageResult{};
}

// Opens File ▸ New, checks the second window and closes it again.
StageTask checkSecondWindow(RunState& run, const std::optional<ProjectSetup>& lastSetup) {
  SmokeChecks& checks = run.checks;
  app::WorkspaceRegistry& registry = app::WorkspaceRegistry::shared();
  // Must be taken before newDocument(), as the new workspace is recognised by not being in this
  // list.
  const std::vector<QObject*> before = registry.allWorkspaces();
  run.controller.newDocument();
  auto appearing =
      watchForNewWorkspace(run.waits, std::set<const QObject*>(before.begin(), before.end()));
  const auto appeared = co_await std::move(appearing);
  if (!appeared) co_return std::unexpected(appeared.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const QPointer<app::Workspace> second = *appeared;
  // The comparison below needs both the workspace and a setup, so without either the check fails
  // and the stage ends without an error.
  if (second.isNull() || !lastSetup) {
    checks.check("File \u25b8 New opens a second document window", false);
    co_return StageResult{};
  }

  // Gives a welcome sheet time to come up; looking at once could miss one that opens late. The
  // pointer is tested again afterwards, because the window can close during the pause.
  auto pausing = pause(run, Milliseconds{600});
  if (auto paused = co_await std::move(pausing); !paused) co_return std::unexpected(paused.error());
  if (second.isNull()) {
    checks.check("File \u25b8 New opens a second document window", false);
    co_return StageResult{};
  }
  app::Workspace* opened = second.data();
  const SequenceSettings sequence = opened->sequence();
  checks.check("the preference carries to the next new document",
               sequence == lastSetup->sequenceSettings() && opened->project().clips.empty(),
               [&sequence] {
                 return sequence.size().description() + " " + sequence.frameRate.description();
               });
  // The registry links the workspace to its window, which the loop below needs to close this one
  // and leave the first alone.
  QWidget* secondWindow = registry.window(opened);
  checks.check("the second window doesn't show the welcome flow",
               !opened->editor().isWelcomePresented() && attachedSheet(secondWindow) == nullptr);

  for (app::MainWindow* window : run.controller.windows()) {
    if (window != secondWindow) continue;
    // Marked clean before closing, so that no undo step counts as an unsaved change when close()
    // runs.
    window->undoStack().setClean();
    window->close();
    break;
  }
  // Closing may take effect later, so this waits up to 5 s for a single live workspace. If that
  // doesn't happen, the check below fails; only an interrupted wait ends the stage.
  auto closing = watchFor(
      run.waits, [] { return liveWorkspaces().size() == 1; }, Milliseconds{5000});
  const auto closed = co_await std::move(closing);
  if (!closed) co_return std::unexpected(closed.error());
  checks.check("\u2026and closes again",
               liveWorkspaces().size() == 1 && run.controller.windows().size() == 1);
  co_return StageResult{};
}

}  // namespace

// Brings a used document back to the state each case starts from. The project is replaced first
// and the undo stack cleared after it, so a step left by the replacement would go too.
void resetToFreshDocument(app::Workspace& workspace) {
  const Project fresh = builtInNewProject();
  if (workspace.document().project() != fresh) workspace.document().replaceProject(fresh);
  if (QUndoStack* stack = workspace.undoStack()) stack->clear();
  // These two belong to the editor and not to the project, so replacing the project doesn't reset
  // them. A leftover "size chosen" would keep the banner away in the next case for the wrong
  // reason.
  workspace.editor().setSequenceSizeChosen(false);
  workspace.editor().setMatchSuggestion(std::nullopt);
}

StageTask checkWelcomeFlow(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Welcome flow (first launch)");
  // The condition below runs again and again while the app handles events. Guarded pointers
  // captured by value turn null when the window or workspace is destroyed, where plain ones would
  // dangle.
  QPointer<QWidget> window = run.window;
  QPointer<app::Workspace> watched = run.workspace;
  auto showing = watchFor(
      run.waits,
      [watched, window] {
        const app::Workspace* live = watched.data();
        // Both are needed: the flag alone could be set before the sheet is attached.
        return live != nullptr && live->editor().isWelcomePresented() &&
               attachedSheet(window) != nullptr;
      },
      Milliseconds{5000});
  const auto shown = co_await std::move(showing);
  // An error means that the wait itself broke off. A plain timeout gives false, which goes on to
  // the check below and fails there.
  if (!shown) co_return std::unexpected(shown.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  app::Workspace& workspace = workspaceOf(run);
  QDialog* sheet = attachedSheet(window);
  checks.check("a first launch shows the welcome flow as a sheet on the first window", *shown, [&] {
    return "presented " + boolText(workspace.editor().isWelcomePresented()) + ", sheet " +
           (sheet != nullptr ? std::string(sheet->metaObject()->className()) : "none");
  });
  // A missing sheet has already failed the check above, so it isn't counted twice.
  if (sheet != nullptr)
    checks.check("\u2026kept invisible and click-through in the scripted run",
                 sheet->windowOpacity() == 0 &&
                     sheet->windowFlags().testFlag(Qt::WindowTransparentForInput));
  const app::Preferences& preferences = workspace.preferences();
  // The rest of the stage relies on this start: with onboarding completed or a setup already
  // saved, the later checks of both would prove nothing.
  checks.check("onboarding state comes from the test preferences, not the user's",
               !preferences.hasCompletedOnboarding() &&
                   preferences.file() != app::Preferences::standardFile() &&
                   !preferences.newProjectSetup().has_value());
  {
    // Runs while the sheet is still open on its first page. Its own findings go to checks, so only
    // a lost window matters here.
    auto textSize = checkTextSizeInWelcomeFlow(checks, run.waits, run.workspace, run.window);
    co_await std::move(textSize);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
  }

  checks.phase("Welcome flow (pages)");
  app::WelcomeFlow& flow = app::WelcomeFlow::of(workspaceOf(run));
  // Ends the stage with a failed check but no error, since each later step needs the model.
  if (flow.model() == nullptr) {
    checks.check("the welcome model exists", false);
    co_return StageResult{};
  }
  checks.check("page 1 starts with nothing chosen and Continue waiting for a choice",
               flow.model()->page() == app::WelcomePage::intent &&
                   !flow.model()->projectTemplate().has_value() && !flow.model()->canContinue());
  // Has to come before the first case, which picks a template and so makes Continue work.
  flow.continueWelcome();
  checks.check("Continue does nothing until an intent is picked",
               flow.model() != nullptr && flow.model()->page() == app::WelcomePage::intent);

  // Four pictures, because newClipsFollowSetup accepts exactly four clips. 1600×1200 is 4:3, a
  // shape none of the cases has.
  auto writing =
      writePictures(run.waits, run.runFolder / "Welcome 4x3", 4, {1600, 1200}, 0.6, shortWorkLimit);
  auto written = co_await std::move(writing);
  if (!written)
    co_return std::unexpected(
        timedOutWaitingFor(run, "the pictures of Welcome 4x3", written.error()));
  const Paths fixture{run.runFolder / "Welcome 4x3"};

  // Follows the model through the loop, so after it this holds the setup of the last case walked.
  std::optional<ProjectSetup> lastSetup;
  const std::vector<WelcomeCase>& cases = welcomeCases();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    // The first case uses the model the sheet opened with. Afterwards that model stands on the
    // workspace page and the document has the old setup, so both are renewed. The new model starts
    // with no template and no rate, so a choice of the previous case can't carry over.
    if (index > 0) {
      resetToFreshDocument(workspaceOf(run));
      auto model =
          std::make_unique<app::WelcomeModel>(std::nullopt, CanvasShape::landscape, std::nullopt);
      model->setTakeTour(true);
      app::WelcomeFlow::of(workspaceOf(run)).replaceModel(std::move(model));
    }
    // Leaves the loop and not the stage; the comparison below then uses the last case that was
    // walked.
    if (welcomeModel(run) == nullptr) break;
    auto walking = walkCase(run, cases[index], fixture);
    if (auto walked = co_await std::move(walking); !walked) co_return walked;
    // Asked for again after the walk, because a pointer from before its waits could be stale.
    if (app::WelcomeModel* model = welcomeModel(run)) lastSetup = model->setup();
  }
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  const std::optional<ProjectSetup> saved = workspaceOf(run).preferences().newProjectSetup();
  // Equal only if each case overwrote the setup saved by the one before. After a full pass that is
  // timelapse, landscape at 60 fps.
  checks.check("the last choice is saved as the setup for new documents",
               saved.has_value() && lastSetup.has_value() && *saved == *lastSetup,
               [&saved] { return setupText(saved); });

  app::WelcomeFlow& pages = app::WelcomeFlow::of(workspaceOf(run));
  // The last case stopped on the workspace page, so one Continue leads to the last page.
  pages.continueWelcome();
  checks.check("page 3 \u2192 page 4 (Start)",
               pages.model() != nullptr && pages.model()->page() == app::WelcomePage::start);
  // Without this the flow could end without a tour, and both the next check and the Escape check
  // need one running.
  if (pages.model() != nullptr) pages.model()->setTakeTour(true);
  pages.finishWelcome(app::WelcomeStartOption::startEmpty);
  auto closing = watchFor(
      run.waits, [window] { return attachedSheet(window) == nullptr; }, Milliseconds{3000});
  const auto closed = co_await std::move(closing);
  if (!closed) co_return std::unexpected(closed.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  app::Workspace& current = workspaceOf(run);
  // The closed sheet alone proves little, so the editor's flag, the stored preference and the
  // tour's first step are checked with it.
  checks.check("Start Empty closes the sheet, marks onboarding done and starts the tour",
               *closed && !current.editor().isWelcomePresented() &&
                   current.preferences().hasCompletedOnboarding() &&
                   current.editor().tour() == TourStep::media);
  // Sent to the main window, as the sheet is closed by now. The text is the escape character,
  // which a real key press carries as well.
  routeKeyPress(&windowOf(run), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  checks.check("Escape ends the tour (and it counts as seen)",
               !current.editor().tour().has_value() && current.preferences().hasSeenTour());

  // Comes after the flow is finished and the setup saved, as the new window is expected to skip
  // the welcome and start from that setup.
  auto opening = checkSecondWindow(run, lastSetup);
  if (auto opened = co_await std::move(opening); !opened) co_return opened;
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  // The first document still has the last case's setup; what runs next gets it in the built-in
  // state.
  resetToFreshDocument(workspaceOf(run));
  co_await settle(run.waits);
  co_return StageResult{};
}

// Needs a new start of the app on the preferences that checkWelcomeFlow left. Run alone it fails
// at its first check.
StageTask checkSecondLaunch(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Second launch (same preferences)");
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const app::Preferences& preferences = workspaceOf(run).preferences();
  checks.check("the first launch's onboarding state was kept",
               preferences.hasCompletedOnboarding() && preferences.hasSeenTour() &&
                   preferences.newProjectSetup().has_value());

  QPointer<QWidget> window = run.window;
  QPointer<app::Workspace> watched = run.workspace;
  // Waits for something that should not happen, so a good run takes the full 3 s. Either sign is
  // enough here, the flag or a sheet, while the first launch needs both.
  auto watching = watchFor(
      run.waits,
      [watched, window] {
        const app::Workspace* live = watched.data();
        return (live != nullptr && live->editor().isWelcomePresented()) ||
               attachedSheet(window) != nullptr;
      },
      Milliseconds{3000});
  const auto appeared = co_await std::move(watching);
  if (!appeared) co_return std::unexpected(appeared.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  // False after the timeout is the wanted result; an interrupted wait has already returned above.
  checks.check("a second launch does not show the welcome flow", !*appeared);
  checkTextSizeKept(checks, workspaceOf(run));

  app::Workspace& workspace = workspaceOf(run);
  // Without a saved setup there is nothing to compare, and the first check of this stage has
  // already failed for it.
  if (const std::optional<ProjectSetup>& setup = workspace.preferences().newProjectSetup()) {
    const SequenceSettings& sequence = workspace.sequence();
    checks.check("the untitled document starts with the saved setup",
                 sequence == setup->sequenceSettings(),
                 [&] { return sequenceVersusSetup(sequence, *setup); });
  }
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
