// The program's entry point, above every layer: it reads the command line, hands a developer
// mode its run, or starts the application.
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/document/autosave_slot.hpp"
#include "app/keys/key_router.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/termination_signals.hpp"
#include "app/settings/app_folders.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/test_environment.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/launch_options.hpp"
#include "app/shell/main_window.hpp"
#include "app/work/application_work.hpp"
#include "core/export/export_staging_file.hpp"
#include "core/platform/av/library_logging.hpp"
#include "core/platform/system/freed_memory.hpp"
#include "devmodes/selfcheck/run/smoke_test_start.hpp"
#include "devmodes/selfcheck/sandbox/sandbox_check_mode.hpp"
#include "devmodes/snapshots/snapshot_mode.hpp"

namespace {

QStringList rawArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvale::app;
  const LaunchOptions launch = parseLaunch(rawArguments(argc, argv));
  // Before any thread: memory freed by closed windows and ended exports goes back at once.
  quorvale::returnFreedMemoryPromptly();
  quorvale::quietLibraryLogging();
  switch (launch.mode) {
    case LaunchOptions::Mode::snapshots:
      return quorvale::devmodes::runSnapshotMode(argc, argv, launch);
    case LaunchOptions::Mode::sandboxCheck:
      return quorvale::devmodes::runSandboxCheckMode(argc, argv, launch);
    case LaunchOptions::Mode::smokeTest:
    case LaunchOptions::Mode::normal:
      break;
  }

  // A save beyond the file-size limit fails with an error the window reports, instead of the
  // signal ending the application with the user's changes.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvale"));
  QApplication::setOrganizationName(QStringLiteral("Quorvale"));
  QGuiApplication::setDesktopFileName(QStringLiteral("com.dervanth.quorvale"));
  QApplication::setQuitOnLastWindowClosed(true);
  Theme::install(application);
  KeyRouter::install({});

  if (launch.mode == LaunchOptions::Mode::smokeTest) {
    // The self-check's lines reach a reader at once, also when the run ends abruptly.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    auto environment = TestEnvironment::make(TestEnvironment::Mode::smokeTest);
    if (!environment) {
      std::fprintf(stderr, "quorvale: %s\n", environment.error().c_str());
      return 1;
    }
    TestEnvironment::install(std::move(*environment));
    // Every reader of the shared preferences, every window included, gets the run's own.
    Preferences::replaceShared(
        std::make_unique<Preferences>(TestEnvironment::current()->defaultsFile()));
  }

  // Read before the first window is built, so that every control starts at the user's text
  // size instead of being built at the default one and rebuilt when a view first asks.
  Preferences& preferences = Preferences::shared();
  if (launch.resetOnboarding) {
    preferences.setHasCompletedOnboarding(false);
    preferences.setHasSeenTour(false);
    preferences.setNewProjectSetup(std::nullopt);
  }

  // Developer modes keep no recent list.
  auto controller = std::make_unique<DocumentController>(
      RecentProjects(TestEnvironment::current() ? std::filesystem::path() : recentProjectsFile()));
  controller->setAutosave(autosaveFolder());
  // A logout, Ctrl+C or a closed terminal keeps the unsaved changes for the next launch.
  std::unique_ptr<TerminationSignals> termination;
  if (launch.mode == LaunchOptions::Mode::normal) {
    termination = std::make_unique<TerminationSignals>();
    controller->endOn(*termination);
  }
  QObject::connect(controller.get(), &DocumentController::quitFinished, &application,
                   [](bool allClosed) {
                     if (allClosed) QApplication::quit();
                   });
  // The staging folders of exports a crash cut short go, away from the GUI thread, and so do
  // what unfinished autosaves left; those of exports and autosaves still at work in other
  // processes stay. The window then says which exports didn't finish.
  QThreadPool::globalInstance()->start(
      [folder = autosaveFolder(), told = QPointer<DocumentController>(controller.get())] {
        auto cutShort = quorvale::StagingFile::removeAbandoned();
        AutosaveSlot::removeLeftovers(folder);
        if (cutShort.empty()) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [told, cutShort = std::move(cutShort)]() mutable {
              if (told) told->tellUnfinishedExports(std::move(cutShort));
            },
            Qt::QueuedConnection);
      });
  // The files are read from what Qt leaves of the command line, once it took its own options.
  for (const QString& file : parseLaunch(QApplication::arguments()).files) {
    controller->openFile(file.toStdString());
  }
  // Once the event loop runs: a window when none opened, the copies an earlier run left
  // behind, and the self-check when asked for.
  QMetaObject::invokeMethod(
      controller.get(),
      [&controller, smokeTest = launch.mode == LaunchOptions::Mode::smokeTest] {
        if (controller->windows().empty()) controller->newDocument();
        controller->offerRecovery();
        if (smokeTest) quorvale::devmodes::startSmokeTest(*controller);
      },
      Qt::QueuedConnection);
  int status = QApplication::exec();
  // The self-check ends the process itself; a loop that ended first failed the run.
  if (launch.mode == LaunchOptions::Mode::smokeTest) quorvale::devmodes::smokeTestLoopEnded();

  // The windows go before the preferences they read, and both before a developer mode's
  // clean-up, which must come last. The application's own background work ends with them.
  controller.reset();
  applicationWork().shutDown();
  Preferences::replaceShared(nullptr);
  if (TestEnvironment* environment = TestEnvironment::current()) {
    environment->cleanUp();
    for (const std::string& path : environment->leftoverPaths()) {
      std::fprintf(stderr, "quorvale: left behind: %s\n", path.c_str());
      status = 1;
    }
  }
  if (termination && termination->caught() != 0) endBySignal(termination->caught());
  return status;
}
