#include <QApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>

#include "app/kit/theme.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/launch_options.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/app_folders.hpp"
#include "app/workspace/key_router.hpp"
#include "app/workspace/preferences.hpp"
#include "app/workspace/test_environment.hpp"
#include "core/platform/library_logging.hpp"

namespace {

QStringList rawArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

// A developer mode this build does not carry yet: say so and fail, so no run mistakes it
// for a pass.
int unavailableMode(const char* option) {
  std::fprintf(stderr, "quorvale: %s is not available in this build\n", option);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvale::app;
  const LaunchOptions launch = parseLaunch(rawArguments(argc, argv));
  quorvale::quietLibraryLogging();
  switch (launch.mode) {
    case LaunchOptions::Mode::snapshots:
      return unavailableMode("--ui-snapshots");
    case LaunchOptions::Mode::sandboxCheck:
      return unavailableMode("--sandbox-check");
    case LaunchOptions::Mode::smokeTest:
      return unavailableMode("--smoke-test");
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

  if (launch.resetOnboarding) {
    auto& preferences = Preferences::shared();
    preferences.setHasCompletedOnboarding(false);
    preferences.setHasSeenTour(false);
    preferences.setNewProjectSetup(std::nullopt);
  }

  // Developer modes keep no recent list.
  DocumentController controller(
      RecentProjects(TestEnvironment::current() ? std::filesystem::path() : recentProjectsFile()));
  QObject::connect(&controller, &DocumentController::quitFinished, &application,
                   [](bool allClosed) {
                     if (allClosed) QApplication::quit();
                   });
  // The files are read from what Qt leaves of the command line, once it took its own options.
  for (const QString& file : parseLaunch(QApplication::arguments()).files) {
    controller.openFile(file.toStdString());
  }
  if (controller.windows().empty()) controller.newDocument();
  const int status = QApplication::exec();
  Preferences::replaceShared(nullptr);
  return status;
}
