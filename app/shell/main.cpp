#include <QApplication>

#include "app/shell/main_window.hpp"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvale"));
  QApplication::setOrganizationName(QStringLiteral("Quorvale"));

  quorvale::app::MainWindow window;
  window.show();
  return QApplication::exec();
}
