#pragma once

#include <QMainWindow>

namespace quorvale::app {

// The document window. It holds the four-panel workspace once the panels exist; until then
// it is an empty window of the design's default size.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int defaultWidth = 1440;
  static constexpr int defaultHeight = 900;

  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace quorvale::app
