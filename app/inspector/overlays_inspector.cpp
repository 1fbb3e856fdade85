#include "app/inspector/overlays_inspector.hpp"

#include "app/workspace/workspace.hpp"

namespace quorvale::app {

OverlaysInspector::OverlaysInspector(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.overlays"));
}

}  // namespace quorvale::app
