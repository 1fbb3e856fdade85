#pragma once

// The content of a document window: it makes the window's workspace when the window is first
// shown (with the window's own renderer chain, its undo stack and its file), re-points photos
// that moved together with the project file, registers the window, and closes the workspace
// when the window goes away. A hide (minimising) keeps it.

#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <memory>

#include "app/document/quorvale_document.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

class SheetHost;
class WorkspaceView;

class DocumentWindowRoot : public QWidget {
  Q_OBJECT

 public:
  // The workspace's minimum size, lowered only where the window's screen has no room for it.
  static constexpr QSize minimumWorkspace{1100, 700};

  DocumentWindowRoot(QuorvaleDocument& document, QUndoStack& undoStack, QWidget* parent = nullptr);
  ~DocumentWindowRoot() override;

  // None until the window was first shown.
  Workspace* workspace() const { return workspace_.get(); }
  // The command bar, the panels and the status bar, once the workspace exists.
  WorkspaceView* view() const { return view_; }
  SheetHost* sheetHost() const { return sheetHost_; }

  // Makes the workspace unless there is one; called on the first show.
  void makeWorkspace();
  // Closes the workspace and takes the window out of the registry; harmless twice.
  void windowDidDisappear();

  // Points unreadable photos with a relative path at the file beside the project when that
  // one can be read; no undo step. Returns how many photos changed.
  static std::int64_t resolveMovedMedia(QuorvaleDocument& document);

  // Whether a window of this launch has made its workspace (only the first may welcome).
  static bool hasHandledFirstWindow();
  static void resetFirstWindowForTests();

 signals:
  // The workspace exists; the window shows its panels from now on.
  void workspaceMade(Workspace* workspace);
  // The first window of a launch, new and empty, with onboarding not completed.
  void welcomeDue();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildView();

  QuorvaleDocument& document_;
  QUndoStack& undoStack_;
  std::unique_ptr<Workspace> workspace_;
  bool closed_ = false;
  WorkspaceView* view_ = nullptr;
  SheetHost* sheetHost_ = nullptr;
};

}  // namespace quorvale::app
