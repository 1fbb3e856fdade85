/*
 * Runs the welcome sheet of a document window, the sample project and the start of the tour.
 * presentWelcome makes a model that the choose calls edit; continueWelcome writes the choices to
 * the project and the preferences on the first two pages, and finishWelcome drops the model and
 * carries out the start option. A sample is generated on a worker and comes back to the GUI thread
 * through the relay, where it fills this window or goes to a new one through the process-wide
 * slot. finishWelcome leaves the tour until the chosen start has reported back.
 */
#include "app/workspace/welcome_flow.hpp"

#include <fmt/format.h>

#include <QTimer>
#include <QUndoStack>
#include <mutex>
#include <utility>

#include "app/settings/test_environment.hpp"
#include "app/workspace/workspace.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::app {

WelcomeModel::WelcomeModel(std::optional<ProjectTemplate> projectTemplate, CanvasShape shape,
                           std::optional<FrameRate> frameRate, QObject* parent)
    : QObject(parent), template_(projectTemplate), shape_(shape), frameRate_(frameRate) {}

void WelcomeModel::setPage(WelcomePage value) {
  if (page_ == value) return;
  page_ = value;
  emit pageChanged();
}

// Changes the template alone and leaves a chosen frame rate in place; chooseTemplate is the call
// that clears the rate as well.
void WelcomeModel::setProjectTemplate(std::optional<ProjectTemplate> value) {
  if (template_ == value) return;
  template_ = value;
  emit projectTemplateChanged();
}

void WelcomeModel::setShape(CanvasShape value) {
  if (shape_ == value) return;
  shape_ = value;
  emit shapeChanged();
}

void WelcomeModel::setFrameRate(std::optional<FrameRate> value) {
  if (frameRate_ == value) return;
  frameRate_ = value;
  emit frameRateChanged();
}

void WelcomeModel::setTakeTour(bool value) {
  if (takeTour_ == value) return;
  takeTour_ = value;
  emit takeTourChanged();
}

bool WelcomeModel::canContinue() const {
  return page_ != WelcomePage::intent || template_.has_value();
}

// The setup is returned by value, so the caller's copy stays valid even if the model is dropped
// while it is being applied.
std::optional<ProjectSetup> WelcomeModel::setup() const {
  if (!template_) return std::nullopt;
  return ProjectSetup(*template_, shape_, frameRate_);
}

FrameRate WelcomeModel::effectiveFrameRate() const {
  if (frameRate_) return *frameRate_;
  if (template_) return defaultFrameRate(*template_);
  return StandardRates::fps24;
}

namespace NewDocumentSlot {
namespace {
struct Slot {
  std::optional<Project> project;
  std::function<void()> requester;
};
// One slot for the whole process, made on first use and shared by all windows. It has no lock, so
// calls from other threads would race.
Slot& slot() {
  static Slot s;
  return s;
}
}  // namespace

void fill(Project project) {
  slot().project = std::move(project);
}

// The exchange empties the slot as it hands the project over. Moving from the optional alone would
// leave it engaged, and isFilled would still say true.
std::optional<Project> take() {
  return std::exchange(slot().project, std::nullopt);
}

bool isFilled() {
  return slot().project.has_value();
}

void setRequester(std::function<void()> requester) {
  slot().requester = std::move(requester);
}

// Does nothing until a requester is installed; calling an empty std::function would throw.
void request() {
  if (slot().requester) slot().requester();
}
}  // namespace NewDocumentSlot

// Looks among direct children only, so a flow nested deeper is not picked up. A new flow is owned
// by the workspace through Qt's parent link, so callers must not delete it.
WelcomeFlow& WelcomeFlow::of(Workspace& workspace) {
  if (auto* flow = workspace.findChild<WelcomeFlow*>(QString(), Qt::FindDirectChildrenOnly))
    return *flow;
  return *new WelcomeFlow(workspace);
}

WelcomeFlow::WelcomeFlow(Workspace& workspace)
    : QObject(&workspace), workspace_(workspace), relay_(makeGuiRelay(this)) {}

// Runs before the members are destroyed. sampleWork_ is declared last and so goes first, which
// means a run still finishing at that point finds the relay already closed.
WelcomeFlow::~WelcomeFlow() {
  relay_->close();
}

void WelcomeFlow::presentWelcome() {
  auto& editor = workspace_.editor();
  if (editor.isWelcomePresented()) return;
  // The sheet and the tour don't run together. A tour cut short here counts as seen, just as in
  // endTour.
  if (editor.tour()) {
    editor.setTour(std::nullopt);
    workspace_.preferences().setHasSeenTour(true);
  }
  const auto& sequence = workspace_.project().sequence;
  // The canvas wins over the saved shape: a saved square setup on a 1920 by 1080 project opens as
  // landscape. The saved shape, or landscape, is used when the canvas matches no shape.
  const auto canvas = canvasShape(sequence.width.value(), sequence.height.value());
  const auto& saved = workspace_.preferences().newProjectSetup();
  if (saved) {
    model_ = std::make_unique<WelcomeModel>(saved->projectTemplate, canvas.value_or(saved->shape),
                                            saved->frameRate);
  } else {
    model_ = std::make_unique<WelcomeModel>(std::nullopt, canvas.value_or(CanvasShape::landscape),
                                            std::nullopt);
  }
  // The model is in place before the sheet is marked as presented, so whatever shows the sheet on
  // that change finds a model to bind to.
  emit modelChanged();
  editor.setWelcomePresented(true);
}

void WelcomeFlow::replaceModel(std::unique_ptr<WelcomeModel> model) {
  if (!model_ || !model) return;
  model_ = std::move(model);
  emit modelChanged();
}

// Choosing the same template again returns early and so keeps a rate the user picked. A different
// template clears it, and effectiveFrameRate falls back to the new template's default.
void WelcomeFlow::chooseTemplate(ProjectTemplate value) {
  if (!model_ || model_->projectTemplate() == value) return;
  model_->setProjectTemplate(value);
  model_->setFrameRate(std::nullopt);
}

void WelcomeFlow::chooseShape(CanvasShape value) {
  if (model_) model_->setShape(value);
}

void WelcomeFlow::chooseFrameRate(FrameRate value) {
  if (model_) model_->setFrameRate(value);
}

void WelcomeFlow::continueWelcome() {
  if (!model_ || !model_->canContinue()) return;
  // Remembered before applying, so the steps below go by the page the user was on.
  const auto page = model_->page();
  if (page == WelcomePage::intent || page == WelcomePage::shape) {
    if (auto setup = model_->setup()) applyWelcomeSetup(*setup);
    // Passing the shape page settles the canvas size, so a pending suggestion to match it is
    // dropped. The intent page applies the shape too but leaves both alone.
    if (page == WelcomePage::shape) {
      workspace_.editor().setSequenceSizeChosen(true);
      workspace_.editor().setMatchSuggestion(std::nullopt);
    }
  }
  // Applying may have run observers that ended the flow.
  if (!model_) return;
  // start is the last page, and adding one there would give a value outside the enum.
  if (page != WelcomePage::start)
    model_->setPage(static_cast<WelcomePage>(static_cast<int>(page) + 1));
}

// intent is 0, so the check keeps the page from becoming -1. Going back undoes nothing that
// continueWelcome has applied.
void WelcomeFlow::previousWelcomePage() {
  if (!model_ || model_->page() == WelcomePage::intent) return;
  model_->setPage(static_cast<WelcomePage>(static_cast<int>(model_->page()) - 1));
}

// Canvas size and frame rate are not looked at, so a document set up from the intent page is still
// fresh on the shape page. A missing undo stack counts as nothing to undo.
bool WelcomeFlow::isFreshDocument() const {
  const auto& project = workspace_.project();
  if (workspace_.document().fileURL()) return false;
  if (!project.assets.empty() || !project.clips.empty() || project.soundtrack) return false;
  const auto* stack = workspace_.undoStack();
  return stack == nullptr || !stack->canUndo();
}

void WelcomeFlow::applyWelcomeSetup(const ProjectSetup& setup) {
  if (isFreshDocument()) {
    // Edits a copy and swaps it in without an undo step, and only if something changed, so an
    // unchanged setup leaves the document alone.
    auto project = workspace_.project();
    setup.apply(project);
    if (!(project == workspace_.project()))
      workspace_.document().replaceProject(std::move(project));
  } else {
    // The document has content, a file or history, so the setup goes in as a named undo step, such
    // as "Set Up as Stop Motion".
    workspace_.cancelCoalescing();
    workspace_.apply(
        QString::fromStdString(fmt::format("Set Up as {}", title(setup.projectTemplate))),
        [&setup](Project& project) { setup.apply(project); });
  }
  workspace_.preferences().setNewProjectSetup(setup);
  workspace_.zoomToFit();
}

void WelcomeFlow::finishWelcome(std::optional<WelcomeStartOption> option) {
  // Read before the model is reset below. Without an option the user skipped, and the tour is off
  // whatever the model says.
  const bool takeTour = option && model_ && model_->takeTour();
  workspace_.preferences().setHasCompletedOnboarding(true);
  workspace_.editor().setWelcomePresented(false);
  model_.reset();
  emit modelChanged();
  if (!option) return;
  // The callbacks below may run after the flow is gone; the guarded pointer is then null and they
  // do nothing.
  QPointer<WelcomeFlow> self(this);
  switch (*option) {
    case WelcomeStartOption::importImages:
      // One turn later, so the chooser opens on the window once the sheet has gone.
      // The timer's context is this flow, so the call never outlives it.
      QTimer::singleShot(0, this, [this, self, takeTour] {
        if (workspace_.isClosed()) return;
        workspace_.presentImportPanel([self, takeTour] {
          if (WelcomeFlow* flow = self.data()) flow->startTour(takeTour);
        });
      });
      break;
    case WelcomeStartOption::trySample:
      openSampleProject([self, takeTour] {
        if (WelcomeFlow* flow = self.data()) flow->startTour(takeTour);
      });
      break;
    case WelcomeStartOption::startEmpty:
      startTour(takeTour);
      break;
  }
}

// Checks for a closed workspace itself, because the import and sample callbacks can arrive long
// after the sheet has gone. The old layout is cleared so that it can't be taken for the new
// tour's.
void WelcomeFlow::startTour(bool takeTour) {
  if (!takeTour || workspace_.isClosed()) return;
  workspace_.playback().stop();
  tourLayout_.latest.reset();
  workspace_.editor().setTour(TourStep::media);
}

void WelcomeFlow::previousTourStep() {
  EditorState& editor = workspace_.editor();
  if (!editor.tour()) return;
  if (const auto before = previous(*editor.tour())) editor.setTour(*before);
}

void WelcomeFlow::nextTourStep() {
  EditorState& editor = workspace_.editor();
  if (!editor.tour()) return;
  if (const auto after = next(*editor.tour()))
    editor.setTour(*after);
  else
    endTour();
}

void WelcomeFlow::endTour() {
  if (!workspace_.editor().tour()) return;
  workspace_.editor().setTour(std::nullopt);
  workspace_.preferences().setHasSeenTour(true);
}

std::filesystem::path WelcomeFlow::sampleFolder() {
  if (auto* environment = TestEnvironment::current())
    return environment->temporaryDirectory() / "Sample Project";
  return SampleMediaGenerator::sampleFolder();
}

void WelcomeFlow::openSampleProject(std::function<void()> done) {
  if (workspace_.isClosed()) return;
  workspace_.showStatus("Preparing the sample project…", StatusMessage::Kind::info);
  // A count and not a flag, since a second request may be queued before the first has ended.
  ++makingSample_;
  // The generator takes turns with every other run (another window, another process), so no
  // run imports a picture that is still being written.
  sampleWork_.post([folder = sampleFolder(), relay = relay_, done = std::move(done)]() mutable {
    auto made = SampleMediaGenerator::makeSampleProject(folder, SampleMediaGenerator::defaultCount,
                                                        SampleMediaGenerator::defaultSize);
    std::expected<Project, std::string> result =
        made ? std::expected<Project, std::string>(std::move(*made))
             : std::unexpected(SampleMediaGenerator::message(made.error()));
    relay->post([result = std::move(result), done = std::move(done)](WelcomeFlow& flow) mutable {
      // Lowered before the closed check and for failures too, so isMakingSample does not stay
      // true.
      --flow.makingSample_;
      if (flow.workspace_.isClosed()) return;
      flow.sampleFinished(std::move(result));
      if (done) done();
    });
  });
}

void WelcomeFlow::sampleFinished(std::expected<Project, std::string> result) {
  if (!result) {
    workspace_.showStatus(fmt::format("Couldn't create the sample project: {} Check there's free "
                                      "disk space and try again.",
                                      result.error()),
                          StatusMessage::Kind::warning);
    return;
  }
  const auto& project = workspace_.project();
  // Looser than isFreshDocument: a saved file or undo history doesn't matter, because the
  // replacement is an undo step of its own.
  if (project.assets.empty() && project.clips.empty() && !project.soundtrack) {
    workspace_.replaceProject(*result, QStringLiteral("Open Sample Project"));
    workspace_.editor().setSequenceSizeChosen(true);
    workspace_.showStatus("Sample project ready — press Space to play", StatusMessage::Kind::info);
    return;
  }
  // The requester is expected to take the project while request runs. The last take empties the
  // slot if it did not, so a later new document doesn't open with the sample.
  NewDocumentSlot::fill(std::move(*result));
  NewDocumentSlot::request();
  NewDocumentSlot::take();
}

}  // namespace quorvale::app
