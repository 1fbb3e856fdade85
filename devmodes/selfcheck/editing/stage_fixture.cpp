/*
 * Builds a process-wide test environment with a live document window, fills that window with the
 * sample project, and puts everything back at the end. The make function installs the environment
 * first, points the shared preferences at its defaults file, and only then opens the window; the
 * destructor takes these down the other way round. Loading generates the media on a worker,
 * replaces the project through the workspace and then sets a generated tone as the soundtrack. The
 * window and workspace are held as QPointers, because either may go away while a load is
 * suspended.
 */
#include "devmodes/selfcheck/editing/stage_fixture.hpp"

#include <QApplication>

#include "app/settings/preferences.hpp"
#include "app/settings/test_environment.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/sample/sample_media_generator.hpp"
#include "devmodes/shared/test_tone.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// The sample runs 48 × 3 = 144 frames, which is 6 s at 24 fps, so an 8 s tone outlasts it.
constexpr double toneSeconds = 8;
constexpr Milliseconds sampleLimit{60'000};
constexpr Milliseconds soundtrackLimit{20'000};

}  // namespace

std::expected<std::unique_ptr<StageFixture>, std::string> StageFixture::make() {
  auto environment = app::TestEnvironment::make(app::TestEnvironment::Mode::smokeTest);
  if (!environment) return std::unexpected(environment.error());
  // Installing takes over the environment, so from here on it is reached through current(). The
  // preferences are swapped before the controller and window exist.
  app::TestEnvironment::install(std::move(*environment));
  app::TestEnvironment& installed = *app::TestEnvironment::current();
  app::Preferences::replaceShared(std::make_unique<app::Preferences>(installed.defaultsFile()));

  // The constructor is private, which std::make_unique can't reach, hence the plain new.
  std::unique_ptr<StageFixture> fixture(new StageFixture);
  // As in the self-check run, a window closing ends nothing but itself.
  fixture->quitOnLastWindowClosed_ = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  fixture->runFolder_ = installed.temporaryDirectory();
  fixture->controller_ =
      std::make_unique<app::DocumentController>(app::RecentProjects(std::filesystem::path()));
  fixture->window_ = fixture->controller_->newDocument();
  fixture->window_->resize(1440, 900);
  fixture->window_->show();
  fixture->workspace_ =
      app::WorkspaceRegistry::shared().workspaceAs<app::Workspace>(fixture->window_.data());
  return fixture;
}

StageFixture::~StageFixture() {
  if (window_) {
    // Must come before close(), so that the window has no unsaved edits to ask about.
    window_->undoStack().setClean();
    window_->close();
  }
  // The controller goes while the preferences and environment are still in place. The preferences
  // go next, since their file came from the environment, which is cleaned up last.
  controller_.reset();
  QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
  app::Preferences::replaceShared(nullptr);
  if (app::TestEnvironment* environment = app::TestEnvironment::current()) {
    environment->cleanUp();
    app::TestEnvironment::install(nullptr);
  }
}

QPointer<QUndoStack> StageFixture::undoStack() const {
  // Calling through a null QPointer would be undefined, so a closed window gives a null stack
  // instead.
  if (window_.isNull()) return nullptr;
  return &window_->undoStack();
}

Task<std::expected<void, RunError>> StageFixture::loadSampleProject(
    const Waits& waits, std::function<void(Project&)> change, bool withTone) {
  // The worker gets its own copy of the folder path and nothing of the fixture, which belongs to
  // the thread that runs the window.
  auto work = [folder = runFolder_ / "Sample"]() -> std::expected<Project, RunError> {
    auto made =
        SampleMediaGenerator::makeSampleProject(folder, 48, SampleMediaGenerator::defaultSize);
    if (!made)
      return std::unexpected(RunError::failed(SampleMediaGenerator::message(made.error())));
    return std::move(*made);
  };
  auto making = onWorker(waits, sampleLimit, std::move(work));
  auto sample = co_await std::move(making);
  // Two results are nested here: the outer one says whether the worker finished its run, the inner
  // one whether the generator succeeded. Both must hold before the project is taken out.
  if (!sample) co_return std::unexpected(sample.error());
  if (!*sample) co_return std::unexpected(sample->error());
  if (workspace_.isNull()) co_return std::unexpected(RunError::gone("the workspace"));
  Project project = std::move(**sample);
  if (change) change(project);
  workspace_->replaceProject(project, QStringLiteral("Open Sample Project"));
  if (!withTone) {
    co_await settle(waits);
    co_return std::expected<void, RunError>();
  }

  const std::filesystem::path tone = runFolder_ / "tone.caf";
  if (auto written = writeTestTone(tone, toneSeconds); !written)
    co_return std::unexpected(RunError::failed(written.error()));
  // The callback holds a QPointer of its own rather than the fixture, so it can tell when the
  // workspace is gone by the time it starts.
  QPointer<app::Workspace> workspace = workspace_;
  auto setting = [workspace, tone](Completion<bool> done) {
    if (workspace.isNull()) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    workspace->setSoundtrack(tone, [done](auto set) {
      if (set) {
        done(true);
      } else {
        done(std::unexpected(RunError::failed(MediaImporter::message(set.error()))));
      }
    });
  };
  auto settingTask = callback<bool>(waits, soundtrackLimit, std::move(setting));
  if (auto set = co_await std::move(settingTask); !set) co_return std::unexpected(set.error());
  co_await settle(waits);
  if (workspace_.isNull()) co_return std::unexpected(RunError::gone("the workspace"));
  co_return std::expected<void, RunError>();
}

}  // namespace quorvale::devmodes
