#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "app/shell/launch_options.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/preferences.hpp"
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
  using quorvale::app::LaunchOptions;
  const LaunchOptions launch = quorvale::app::parseLaunch(rawArguments(argc, argv));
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

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvale"));
  QApplication::setOrganizationName(QStringLiteral("Quorvale"));
  QGuiApplication::setDesktopFileName(QStringLiteral("com.dervanth.quorvale"));

  if (launch.resetOnboarding) {
    auto& preferences = quorvale::app::Preferences::shared();
    preferences.setHasCompletedOnboarding(false);
    preferences.setHasSeenTour(false);
    preferences.setNewProjectSetup(std::nullopt);
  }

  quorvale::app::MainWindow window;
  window.show();
  return QApplication::exec();
}
