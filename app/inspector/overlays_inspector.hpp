#pragma once

#include <QWidget>

namespace quorvale::app {

class Workspace;

class OverlaysInspector : public QWidget {
  Q_OBJECT

 public:
  explicit OverlaysInspector(Workspace& workspace, QWidget* parent = nullptr);

 private:
  Workspace& workspace_;
};

}  // namespace quorvale::app
