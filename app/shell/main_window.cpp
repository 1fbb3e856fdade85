#include "app/shell/main_window.hpp"

namespace quorvale::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Quorvale"));
  resize(defaultWidth, defaultHeight);
  setCentralWidget(new QWidget(this));
}

}  // namespace quorvale::app
