#include "app/inspector/audio_inspector.hpp"

#include "app/workspace/workspace.hpp"

namespace quorvale::app {

AudioInspector::AudioInspector(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.audio"));
}

}  // namespace quorvale::app
