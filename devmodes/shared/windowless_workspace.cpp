/*
 * Builds a document, a render chain and a workspace on top of them, each step using the ones
 * before, and takes them down in reverse. The undo stack stands apart: the application owns it,
 * and a list keeps it findable after its workspace is gone.
 */
#include "devmodes/shared/windowless_workspace.hpp"

#include <QCoreApplication>

#include "app/settings/preferences.hpp"
#include "app/workspace/thumbnail_store.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace quorvale::devmodes {
namespace {

// Kept for the process: parented to the application so they go before Qt does.
std::vector<QUndoStack*>& stacks() {
  static std::vector<QUndoStack*> list;
  return list;
}

QUndoStack* keptUndoStack() {
  auto* stack = new QUndoStack(QCoreApplication::instance());
  stacks().push_back(stack);
  // Takes a destroyed stack off the list, so no dangling pointer stays there. The captured pointer
  // is just compared, never followed.
  QObject::connect(stack, &QObject::destroyed, [stack] { std::erase(stacks(), stack); });
  return stack;
}

}  // namespace

WindowlessWorkspace::WindowlessWorkspace(Project project, app::WorkspaceOptions options)
    : document_(std::make_unique<app::QuorvaleDocument>(std::move(project))),
      undoStack_(keptUndoStack()) {
  // The image cache is new for each workspace, unlike the preferences and thumbnails.
  auto cache = std::make_shared<ImageCache>(ImageCache::defaultBudget());
  auto loader = std::make_shared<ImageLoader>(cache);
  renderer_ = std::make_shared<FrameRenderer>(loader);
  workspace_ = std::make_unique<app::Workspace>(*document_, app::Preferences::shared(),
                                                app::ThumbnailStore::shared(), renderer_,
                                                std::move(options));
  workspace_->setUndoStack(undoStack_);
}

WindowlessWorkspace::~WindowlessWorkspace() {
  if (workspace_) workspace_->close();
  // Reset by hand, because members go after this body, and the workspace must be gone before the
  // document lets go of the stack.
  workspace_.reset();
  // The stack stays; the document no longer points at it.
  if (document_) document_->setUndoStack(nullptr);
}

std::unique_ptr<WindowlessWorkspace> makeWindowlessWorkspace(Project project,
                                                             app::WorkspaceOptions options) {
  return std::make_unique<WindowlessWorkspace>(std::move(project), std::move(options));
}

// Refers to the live list: making another workspace can invalidate iterators into it.
const std::vector<QUndoStack*>& windowlessUndoStacks() {
  return stacks();
}

}  // namespace quorvale::devmodes
