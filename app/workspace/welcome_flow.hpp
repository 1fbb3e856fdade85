#pragma once

// The first-run side of a document window: the state the welcome sheet edits, applying its
// choices to the open project (and remembering them for new projects), the three ways to
// start (imported photos, the sample project, an empty timeline), the tour start, and the
// geometry the tour overlay laid out last. GUI thread only; deferred steps hold the
// workspace weakly and do nothing once it is gone or closed.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/work/gui_relay.hpp"
#include "app/work/work_queue.hpp"
#include "core/base/frame_rate.hpp"
#include "core/editor/tour_step.hpp"
#include "core/model/canvas_shape.hpp"
#include "core/model/project.hpp"
#include "core/model/project_template.hpp"
#include "core/timeline/project_setup.hpp"

namespace quorvale::app {

class Workspace;

enum class WelcomePage { intent, shape, workspace, start };
enum class WelcomeStartOption { importImages, trySample, startEmpty };

// One open welcome flow. Each setter notifies only when the value changes.
class WelcomeModel : public QObject {
  Q_OBJECT

 public:
  WelcomeModel(std::optional<ProjectTemplate> projectTemplate, CanvasShape shape,
               std::optional<FrameRate> frameRate, QObject* parent = nullptr);

  WelcomePage page() const { return page_; }
  const std::optional<ProjectTemplate>& projectTemplate() const { return template_; }
  CanvasShape shape() const { return shape_; }
  const std::optional<FrameRate>& frameRate() const { return frameRate_; }
  bool takeTour() const { return takeTour_; }

  void setPage(WelcomePage value);
  void setProjectTemplate(std::optional<ProjectTemplate> value);
  void setShape(CanvasShape value);
  void setFrameRate(std::optional<FrameRate> value);
  void setTakeTour(bool value);

  // False only on the intent page before a template is chosen.
  bool canContinue() const;
  // None while no template is chosen.
  std::optional<ProjectSetup> setup() const;
  // The chosen rate, else the template's default, else 24 fps.
  FrameRate effectiveFrameRate() const;

 signals:
  void pageChanged();
  void projectTemplateChanged();
  void shapeChanged();
  void frameRateChanged();
  void takeTourChanged();

 private:
  WelcomePage page_ = WelcomePage::intent;
  std::optional<ProjectTemplate> template_;
  CanvasShape shape_;
  std::optional<FrameRate> frameRate_;
  bool takeTour_ = true;
};

// Where the tour overlay placed its last layout; a plain value nothing observes.
struct TourLayoutRecord {
  struct Entry {
    TourStep step = TourStep::media;
    QRectF container;
    QRectF target;
    QRectF spotlight;
    QRectF callout;
    CalloutEdge edge = CalloutEdge::inside;

    bool operator==(const Entry&) const = default;
  };
  std::optional<Entry> latest;

  bool operator==(const TourLayoutRecord&) const = default;
};

// The one-shot project the next new document starts from (the sample project opening in a
// window of its own), and the shell's way of making that document.
namespace NewDocumentSlot {
void fill(Project project);
// Empties the slot; the shell's new-document step calls it and uses the project when one is
// there.
std::optional<Project> take();
bool isFilled();
// Makes a new document window; installed by the shell (tests install their own).
void setRequester(std::function<void()> requester);
void request();
}  // namespace NewDocumentSlot

// The workspace's welcome operations. One per workspace, made on first use as its child.
class WelcomeFlow : public QObject {
  Q_OBJECT

 public:
  static WelcomeFlow& of(Workspace& workspace);

  // The open flow's model, none while no flow is open.
  WelcomeModel* model() const { return model_.get(); }
  TourLayoutRecord& tourLayout() { return tourLayout_; }

  void presentWelcome();
  // Gives the open flow a fresh model; the sheet starts over on it. Nothing while no flow is
  // open (the model then stays unused).
  void replaceModel(std::unique_ptr<WelcomeModel> model);
  void continueWelcome();
  void previousWelcomePage();
  void chooseTemplate(ProjectTemplate value);
  void chooseShape(CanvasShape value);
  void chooseFrameRate(FrameRate value);
  void finishWelcome(std::optional<WelcomeStartOption> option);
  void applyWelcomeSetup(const ProjectSetup& setup);
  bool isFreshDocument() const;
  // Generates the sample on a worker and opens it here (an empty window) or in a new window;
  // `done` runs afterwards on the GUI thread, success or not, unless the workspace closed.
  void openSampleProject(std::function<void()> done = {});
  void startTour(bool takeTour);
  // The running tour's way back and on (on past the last step ends it) and its end, after
  // which the tour counts as seen; nothing without a tour.
  void previousTourStep();
  void nextTourStep();
  void endTour();

  // Where the sample pictures go for this run.
  static std::filesystem::path sampleFolder();
  bool isMakingSample() const { return makingSample_ > 0; }

 signals:
  void modelChanged();

 private:
  explicit WelcomeFlow(Workspace& workspace);
  ~WelcomeFlow() override;
  void sampleFinished(std::expected<Project, std::string> result);

  Workspace& workspace_;
  std::unique_ptr<WelcomeModel> model_;
  TourLayoutRecord tourLayout_;
  int makingSample_ = 0;
  std::shared_ptr<GuiRelay<WelcomeFlow>> relay_;
  // The sample's pictures are written here; the flow goes with its workspace and joins it.
  WorkQueue sampleWork_{1};
};

}  // namespace quorvale::app
