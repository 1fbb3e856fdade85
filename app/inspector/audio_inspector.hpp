#pragma once

#include <QWidget>

namespace quorvale::app {

class Workspace;

class AudioInspector : public QWidget {
  Q_OBJECT

 public:
  explicit AudioInspector(Workspace& workspace, QWidget* parent = nullptr);

 private:
  Workspace& workspace_;
};

}  // namespace quorvale::app
