#pragma once

// A live workspace outside any window, as the developer modes drive them: its own document and
// render chain, the process's preferences and thumbnail store, and an undo stack that outlives
// it (a mode may still read a closed workspace's steps).

#include <QUndoStack>
#include <memory>

#include "app/document/quorvale_document.hpp"
#include "app/workspace/workspace.hpp"
#include "core/model/project.hpp"

namespace quorvale::devmodes {

class WindowlessWorkspace {
 public:
  // `options` as for a window's workspace (benchmarks and tests pass quiet ones).
  explicit WindowlessWorkspace(Project project, app::WorkspaceOptions options = {});
  ~WindowlessWorkspace();
  WindowlessWorkspace(const WindowlessWorkspace&) = delete;
  WindowlessWorkspace& operator=(const WindowlessWorkspace&) = delete;

  app::Workspace& workspace() { return *workspace_; }
  app::QuorvaleDocument& document() { return *document_; }
  QUndoStack& undoStack() { return *undoStack_; }
  const std::shared_ptr<FrameRenderer>& renderer() const { return renderer_; }

 private:
  // The document goes last: the workspace reads it while it closes.
  std::unique_ptr<app::QuorvaleDocument> document_;
  QUndoStack* undoStack_;
  std::shared_ptr<FrameRenderer> renderer_;
  std::unique_ptr<app::Workspace> workspace_;
};

// The developer modes' `makeWorkspace(project)`.
std::unique_ptr<WindowlessWorkspace> makeWindowlessWorkspace(Project project,
                                                             app::WorkspaceOptions options = {});

// The undo stacks every windowless workspace of this process has had, oldest first.
const std::vector<QUndoStack*>& windowlessUndoStacks();

}  // namespace quorvale::devmodes
