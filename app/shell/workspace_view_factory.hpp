#pragma once

// The whole content of a document window for a workspace: the bin, monitor, inspector and
// timeline panels wired to the workspace's own operations, inside a `WorkspaceView` that
// presents its sheets through `host`. Document windows and the snapshot mode build it alike.

#include <QWidget>

namespace quorvale::app {

class SheetHost;
class Workspace;
class WorkspaceView;

WorkspaceView* makeWorkspaceView(Workspace& workspace, SheetHost& host, QWidget* parent = nullptr);

}  // namespace quorvale::app
