/*
 * Tests the welcome flow against real workspaces made by a fixture, mostly by calling the flow as
 * the sheet would and then reading the model, editor state, preferences and undo steps. The sample
 * tests generate real pictures with XDG_DATA_HOME pointed into a temporary folder, and pump the
 * event loop until the result arrives from the worker. Two of them install their own requester in
 * the process-wide NewDocumentSlot and must clear it before they end, because it captures their
 * locals.
 */
#include "app/workspace/welcome_flow.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/system/environment_override.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::app {
namespace welcome_flow_test {

using quorvale::fixtures::EnvironmentOverride;
using testing::processEventsUntil;
using testing::timeline;
using testing::WorkspaceFixture;

Project withCanvas(std::int64_t width, std::int64_t height) {
  Project project;
  project.sequence.width = width;
  project.sequence.height = height;
  return project;
}

// Each case gives a saved setup and a canvas size, and the model that should come out. The canvas
// decides the shape when it matches one; the saved shape, or landscape, fills in otherwise.
TEST(WelcomeFlow, OpeningStartsFromTheSavedSetupAndTheCanvas) {
  struct Case {
    const char* what;
    std::optional<ProjectSetup> saved;
    std::int64_t width, height;
    std::optional<ProjectTemplate> wantTemplate;
    CanvasShape wantShape;
    std::optional<FrameRate> wantRate;
  };
  // 1000 by 1000 has equal sides but matches no shape, so it exercises the fallback. The second
  // setup is saved without a rate and still comes back with 24 fps, so the model gets a set rate
  // and not an empty one.
  const std::vector<Case> cases{
      {"saved slideshow, landscape canvas",
       ProjectSetup(ProjectTemplate::slideshow, CanvasShape::square, StandardRates::fps30), 1920,
       1080, ProjectTemplate::slideshow, CanvasShape::landscape, StandardRates::fps30},
      {"saved, canvas no shape", ProjectSetup(ProjectTemplate::stopMotion, CanvasShape::portrait),
       1000, 1000, ProjectTemplate::stopMotion, CanvasShape::portrait, StandardRates::fps24},
      {"nothing saved, odd canvas", std::nullopt, 1000, 1000, std::nullopt, CanvasShape::landscape,
       std::nullopt},
      {"nothing saved, vertical", std::nullopt, 1080, 1920, std::nullopt, CanvasShape::vertical,
       std::nullopt},
  };
  for (const auto& c : cases) {
    WorkspaceFixture f(withCanvas(c.width, c.height));
    // Saved before presentWelcome, which reads the preferences once to build the model.
    f.preferences.setNewProjectSetup(c.saved);
    auto& flow = WelcomeFlow::of(*f.workspace);
    flow.presentWelcome();
    ASSERT_NE(flow.model(), nullptr) << c.what;
    EXPECT_TRUE(f.workspace->editor().isWelcomePresented()) << c.what;
    EXPECT_EQ(flow.model()->page(), WelcomePage::intent) << c.what;
    EXPECT_EQ(flow.model()->projectTemplate(), c.wantTemplate) << c.what;
    EXPECT_EQ(flow.model()->shape(), c.wantShape) << c.what;
    EXPECT_EQ(flow.model()->frameRate(), c.wantRate) << c.what;
    EXPECT_TRUE(flow.model()->takeTour()) << c.what;
    // On the intent page a template is all that is needed, so a saved one lets the user continue
    // at once.
    EXPECT_EQ(flow.model()->canContinue(), c.wantTemplate.has_value()) << c.what;
  }
}

TEST(WelcomeFlow, OpeningAgainKeepsTheModelAndOpeningEndsATour) {
  WorkspaceFixture f;
  auto& flow = WelcomeFlow::of(*f.workspace);
  // A tour is running when the sheet opens; opening must end it and record it as seen.
  f.workspace->editor().setTour(TourStep::program);
  flow.presentWelcome();
  EXPECT_EQ(f.workspace->editor().tour(), std::nullopt);
  EXPECT_TRUE(f.preferences.hasSeenTour());
  flow.chooseTemplate(ProjectTemplate::timelapse);
  flow.continueWelcome();
  // The flow has moved on to the shape page, so a rebuilt model would show itself by a new address
  // and by being back on intent.
  auto* model = flow.model();
  flow.presentWelcome();
  EXPECT_EQ(flow.model(), model);
  EXPECT_EQ(model->page(), WelcomePage::shape);
  EXPECT_EQ(&WelcomeFlow::of(*f.workspace), &flow);
}

TEST(WelcomeFlow, AReplacedModelStartsOverOnlyWhileAFlowIsOpen) {
  WorkspaceFixture f;
  auto& flow = WelcomeFlow::of(*f.workspace);
  // No flow is open yet, so this model is discarded and must not open one.
  flow.replaceModel(
      std::make_unique<WelcomeModel>(std::nullopt, CanvasShape::landscape, std::nullopt));
  EXPECT_EQ(flow.model(), nullptr);

  flow.presentWelcome();
  flow.chooseTemplate(ProjectTemplate::slideshow);
  flow.continueWelcome();
  // Attached after the flow opened, so the count covers the replacement alone and not the signal
  // from presentWelcome.
  QSignalSpy changed(&flow, &WelcomeFlow::modelChanged);
  flow.replaceModel(
      std::make_unique<WelcomeModel>(std::nullopt, CanvasShape::landscape, std::nullopt));
  ASSERT_NE(flow.model(), nullptr);
  EXPECT_EQ(flow.model()->page(), WelcomePage::intent);
  EXPECT_FALSE(flow.model()->canContinue());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(f.workspace->editor().isWelcomePresented());
}

// Follows one model through four template choices, one of them a repeat, and counts its signals to
// show which choices touched the rate.
TEST(WelcomeFlow, ANewTemplateClearsTheRateAndTheSameOneKeepsIt) {
  WorkspaceFixture f;
  auto& flow = WelcomeFlow::of(*f.workspace);
  flow.presentWelcome();
  auto& model = *flow.model();
  QSignalSpy templates(&model, &WelcomeModel::projectTemplateChanged);
  QSignalSpy rates(&model, &WelcomeModel::frameRateChanged);
  flow.chooseTemplate(ProjectTemplate::timelapse);
  flow.chooseFrameRate(StandardRates::fps25);
  // The repeat returns before it reaches the rate, so 25 fps stays and the template signal count
  // remains 1.
  flow.chooseTemplate(ProjectTemplate::timelapse);
  EXPECT_EQ(model.frameRate(), StandardRates::fps25);
  EXPECT_EQ(templates.count(), 1);
  flow.chooseTemplate(ProjectTemplate::stopMotion);
  EXPECT_EQ(model.frameRate(), std::nullopt);
  EXPECT_EQ(model.effectiveFrameRate(), StandardRates::fps24);
  flow.chooseTemplate(ProjectTemplate::slideshow);
  EXPECT_EQ(model.effectiveFrameRate(), StandardRates::fps30);
  // Timelapse, stop motion and slideshow count; the repeated timelapse does not.
  EXPECT_EQ(templates.count(), 3);
  EXPECT_EQ(rates.count(), 2);  // set to 25, cleared once
}

TEST(WelcomeFlow, ContinueAndBackWalkThePagesInOrder) {
  WorkspaceFixture f;
  auto& flow = WelcomeFlow::of(*f.workspace);
  flow.presentWelcome();
  auto& model = *flow.model();
  // Neither call may move the page: continuing needs a template, and there is no page before
  // intent.
  flow.continueWelcome();
  flow.previousWelcomePage();
  EXPECT_EQ(model.page(), WelcomePage::intent);  // no template, and nothing before intent
  flow.chooseTemplate(ProjectTemplate::slideshow);
  // start is listed twice because a fourth continue must stay on the last page.
  for (auto want :
       {WelcomePage::shape, WelcomePage::workspace, WelcomePage::start, WelcomePage::start}) {
    flow.continueWelcome();
    EXPECT_EQ(model.page(), want);
  }
  flow.previousWelcomePage();
  EXPECT_EQ(model.page(), WelcomePage::workspace);
}

// The first half sets up an empty document, which must leave nothing to undo. The second half uses
// a document with clips, where each setup that changes something must be one undo step.
TEST(WelcomeFlow, ContinueSetsUpAFreshDocumentWithoutAStepAndOthersWithOne) {
  {
    WorkspaceFixture f;
    auto& flow = WelcomeFlow::of(*f.workspace);
    EXPECT_TRUE(flow.isFreshDocument());
    flow.presentWelcome();
    flow.chooseTemplate(ProjectTemplate::slideshow);
    flow.continueWelcome();
    EXPECT_TRUE(f.steps().empty());
    EXPECT_EQ(f.workspace->project().sequence.frameRate, StandardRates::fps30);
    EXPECT_EQ(f.preferences.newProjectSetup(),
              ProjectSetup(ProjectTemplate::slideshow, CanvasShape::landscape));
    // Being set up doesn't end freshness, so the shape page can also apply without leaving a step.
    EXPECT_TRUE(flow.isFreshDocument());
  }
  {
    WorkspaceFixture f(timeline(3, 2));
    auto& flow = WelcomeFlow::of(*f.workspace);
    EXPECT_FALSE(flow.isFreshDocument());
    // Planted so that the check after the shape page can see it being cleared.
    f.workspace->editor().setMatchSuggestion(AspectMatchSuggestion{});
    flow.presentWelcome();
    flow.chooseTemplate(ProjectTemplate::stopMotion);
    flow.continueWelcome();
    EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Up as Stop Motion"});
    // Leaving the intent page applies the shape as well, but the size counts as chosen only once
    // the shape page is passed.
    EXPECT_FALSE(f.workspace->editor().sequenceSizeChosen());
    flow.chooseShape(CanvasShape::square);
    flow.continueWelcome();
    // Both steps carry the template's title, though the second one changed the shape.
    EXPECT_EQ(f.steps(),
              (std::vector<std::string>{"Set Up as Stop Motion", "Set Up as Stop Motion"}));
    EXPECT_EQ(f.workspace->project().sequence.size(), (PixelSize{1080, 1080}));
    EXPECT_TRUE(f.workspace->editor().sequenceSizeChosen());
    EXPECT_EQ(f.workspace->editor().matchSuggestion(), std::nullopt);
    // Nothing left to change: no further step.
    flow.previousWelcomePage();
    // The same square setup is applied a second time from the shape page. The project stays equal,
    // so the count must remain 2.
    flow.continueWelcome();
    EXPECT_EQ(f.steps().size(), 2u);
  }
}

// Covers a skip with the tour ticked, and an empty start with it ticked and unticked. All three
// must close the sheet, drop the model and record onboarding as completed.
TEST(WelcomeFlow, SkipNeverStartsTheTourAndStartEmptyDoes) {
  struct Case {
    std::optional<WelcomeStartOption> option;
    bool takeTour;
    std::optional<TourStep> want;
  };
  const std::vector<Case> cases{{std::nullopt, true, std::nullopt},
                                {WelcomeStartOption::startEmpty, true, TourStep::media},
                                {WelcomeStartOption::startEmpty, false, std::nullopt}};
  for (const auto& c : cases) {
    WorkspaceFixture f;
    auto& flow = WelcomeFlow::of(*f.workspace);
    flow.presentWelcome();
    flow.model()->setTakeTour(c.takeTour);
    // A leftover layout and running playback are set up first, so the checks below can tell that
    // startTour cleared one and stopped the other.
    flow.tourLayout().latest = TourLayoutRecord::Entry{};
    f.workspace->togglePlay();
    flow.finishWelcome(c.option);
    EXPECT_TRUE(f.preferences.hasCompletedOnboarding());
    EXPECT_FALSE(f.workspace->editor().isWelcomePresented());
    EXPECT_EQ(flow.model(), nullptr);
    EXPECT_EQ(f.workspace->editor().tour(), c.want);
    if (c.want) {
      EXPECT_EQ(f.workspace->playback().rate(), 0.0);
      EXPECT_EQ(flow.tourLayout().latest, std::nullopt);
    }
  }
}

// The order of the members matters: home reads the path of data, so data must be built first. On
// the way out the override goes before the folder is removed.
struct SampleFixture {
  QTemporaryDir data;
  EnvironmentOverride home{"XDG_DATA_HOME", data.path().toStdString().c_str()};
};

TEST(WelcomeFlow, TheSampleOpensInAnEmptyWindowAsOneStep) {
  // Declared before the workspace so that it is destroyed after it. The flow joins its worker as
  // it goes, and the folder must exist until then.
  SampleFixture sample;
  WorkspaceFixture f;
  auto& flow = WelcomeFlow::of(*f.workspace);
  bool done = false;
  flow.openSampleProject([&] { done = true; });
  // The event loop has not run yet, so the result can't have arrived and the first message must
  // still be showing.
  ASSERT_TRUE(f.workspace->editor().statusMessage());
  EXPECT_EQ(f.workspace->editor().statusMessage()->text, "Preparing the sample project…");
  ASSERT_TRUE(processEventsUntil([&] { return done; }, std::chrono::seconds(60)));
  EXPECT_EQ(f.workspace->project().clips.size(), 48u);
  // 144 frames over 48 clips is three frames a picture on average, and 6 seconds at 24 fps.
  EXPECT_EQ(f.workspace->project().totalFrames(), 144);
  EXPECT_EQ(f.workspace->project().sequence.frameRate, StandardRates::fps24);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Open Sample Project"});
  EXPECT_TRUE(f.workspace->editor().sequenceSizeChosen());
  EXPECT_EQ(f.workspace->editor().statusMessage()->text,
            "Sample project ready — press Space to play");
}

// Two windows ask at once; the second has clips, so its sample goes to a new window. Every
// picture either run imports must be whole.
TEST(WelcomeFlow, TwoWindowsAskingTogetherGetWholePicturesAndANewWindowForContent) {
  SampleFixture sample;
  WorkspaceFixture empty;
  WorkspaceFixture busy(timeline(1));
  std::vector<Project> opened;
  // Stands in for the shell: it takes the project during the request, as a new window would.
  NewDocumentSlot::setRequester([&] {
    auto project = NewDocumentSlot::take();
    ASSERT_TRUE(project);
    opened.push_back(*project);
  });
  int done = 0;
  WelcomeFlow::of(*empty.workspace).openSampleProject([&] { ++done; });
  WelcomeFlow::of(*busy.workspace).openSampleProject([&] { ++done; });
  // done runs after the result has been handled, so by a count of 2 the requester has been called
  // as well.
  ASSERT_TRUE(processEventsUntil([&] { return done == 2; }, std::chrono::seconds(90)));
  NewDocumentSlot::setRequester({});
  EXPECT_FALSE(NewDocumentSlot::isFilled());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(busy.workspace->project().clips.size(), 1u);
  EXPECT_TRUE(busy.steps().empty());
  int decoded = 0;
  for (const Project* project :
       std::vector<const Project*>{&empty.workspace->project(), &opened.front()}) {
    ASSERT_EQ(project->clips.size(), 48u);
    for (const auto& asset : project->assets) {
      QImage image(QString::fromStdString(asset.path));
      // A file that can't be read gives a null image of width 0 and is not counted.
      if (image.width() == 1920 && image.height() == 1080) ++decoded;
    }
  }
  // 48 pictures from each of the two projects, with none missing or of the wrong size.
  EXPECT_EQ(decoded, 96);
}

TEST(WelcomeFlow, AnUnwritableFolderWarnsAndStillStartsTheTour) {
  QTemporaryDir data;
  // A file where the folder should be: nothing can be made under it.
  const auto blocker = std::filesystem::path(data.path().toStdString()) / "blocked";
  { std::ofstream(blocker) << "x"; }
  // The folder path now runs through a plain file, so creating the sample folder must fail,
  // whatever rights the user running the test has.
  EnvironmentOverride home("XDG_DATA_HOME", blocker.c_str());
  WorkspaceFixture f(timeline(2));
  auto& flow = WelcomeFlow::of(*f.workspace);
  const auto before = f.workspace->project();
  flow.presentWelcome();
  flow.finishWelcome(WelcomeStartOption::trySample);
  // The tour starts from the done callback, which comes after the failure is reported, so waiting
  // for it means the warning is already set. The model's tour choice is on by default.
  ASSERT_TRUE(processEventsUntil([&] { return f.workspace->editor().tour().has_value(); },
                                 std::chrono::seconds(30)));
  ASSERT_TRUE(f.workspace->editor().statusMessage());
  EXPECT_EQ(f.workspace->editor().statusMessage()->kind, StatusMessage::Kind::warning);
  EXPECT_TRUE(f.workspace->editor().statusMessage()->text.starts_with(
      "Couldn't create the sample project: "));
  EXPECT_TRUE(f.workspace->editor().statusMessage()->text.ends_with(
      " Check there's free disk space and try again."));
  // A failed run returns before it touches the project or the slot.
  EXPECT_EQ(f.workspace->project(), before);
}

// Destroys two workspaces with work still pending, one waiting for a sample and one for the import
// panel, then runs the event loop to show that neither result is delivered.
TEST(WelcomeFlow, NothingReachesAWorkspaceThatWentAway) {
  SampleFixture sample;
  // The pictures exist already, so the runs below only read them and end quickly.
  ASSERT_TRUE(SampleMediaGenerator::makeSampleProject(WelcomeFlow::sampleFolder(),
                                                      SampleMediaGenerator::defaultCount,
                                                      SampleMediaGenerator::defaultSize));
  bool requested = false;
  NewDocumentSlot::setRequester([&] { requested = true; });
  {
    // This window has a clip, so a sample that did get through would call the requester and set
    // the flag.
    WorkspaceFixture f(timeline(1));
    auto& flow = WelcomeFlow::of(*f.workspace);
    flow.presentWelcome();
    flow.finishWelcome(WelcomeStartOption::trySample);
    WorkspaceFixture g;
    auto& other = WelcomeFlow::of(*g.workspace);
    other.presentWelcome();
    // Leaves a zero-delay timer waiting. Its context is the flow, so Qt drops the call when the
    // flow is destroyed at the end of this block.
    other.finishWelcome(WelcomeStartOption::importImages);
  }
  testing::processPendingEvents();
  // Gives a late result half a second to show up before the checks say that none did.
  qt_test::processEventsFor(std::chrono::milliseconds(500));
  NewDocumentSlot::setRequester({});
  EXPECT_FALSE(requested);
  EXPECT_FALSE(NewDocumentSlot::isFilled());
}

}  // namespace welcome_flow_test
}  // namespace quorvale::app
