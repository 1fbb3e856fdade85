#include <QApplication>
#include <csignal>

#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/app_folders.hpp"
#include "app/workspace/preferences.hpp"
#include "app/workspace/test_environment.hpp"

int main(int argc, char** argv) {
  // A save beyond the file-size limit fails with an error the window reports, instead of the
  // signal ending the application with the user's changes.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvale"));
  QApplication::setOrganizationName(QStringLiteral("Quorvale"));
  QApplication::setQuitOnLastWindowClosed(true);

  using namespace quorvale::app;
  // Developer modes keep no recent list.
  DocumentController controller(
      RecentProjects(TestEnvironment::current() ? std::filesystem::path() : recentProjectsFile()));
  QObject::connect(&controller, &DocumentController::quitFinished, &application,
                   [](bool allClosed) {
                     if (allClosed) QApplication::quit();
                   });
  for (const QString& argument : QApplication::arguments().mid(1)) {
    if (!argument.startsWith(QLatin1Char('-'))) controller.openFile(argument.toStdString());
  }
  if (controller.windows().empty()) controller.newDocument();
  const int status = QApplication::exec();
  Preferences::replaceShared(nullptr);
  return status;
}
