/*
 * Makes a document's workspace on the first show and closes it once, when the window reports its
 * going or in the destructor. makeWorkspace chains cache, loader and renderer into the workspace,
 * re-points moved photos, registers the window, and only then builds the panels and emits
 * workspaceMade. Making and closing share closed_, so a late show makes no new workspace. A
 * process-wide flag keeps the welcome to the first workspace made.
 */
#include "app/shell/document_window_root.hpp"

#include <QApplication>
#include <QMetaObject>
#include <QPainter>
#include <QVBoxLayout>

#include "app/bin/media_bin_panel.hpp"
#include "app/inspector/inspector_panel.hpp"
#include "app/kit/theme.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/panels/program_monitor_panel.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_panel.hpp"
#include "app/panels/timeline_view.hpp"
#include "app/settings/preferences.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/sheets/fit_to_duration_sheet.hpp"
#include "app/sheets/relink_sheet.hpp"
#include "app/shell/workspace_view.hpp"
#include "app/shell/workspace_view_factory.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/thumbnail_store.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/media/media_relinker.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace quorvale::app {

namespace {

// Shared by all roots in the process. The first workspace made sets it whether or not it welcomes,
// so opening a file first uses up the welcome.
bool firstWindowHandled = false;

// A new document nobody has touched: no file, no photos, no clips, no soundtrack, nothing to
// undo.
bool isFreshDocument(const QuorvaleDocument& document, const QUndoStack& undoStack) {
  const Project& project = document.project();
  return !document.fileURL() && project.assets.empty() && project.clips.empty() &&
         !project.soundtrack && !undoStack.canUndo();
}

}  // namespace

DocumentWindowRoot::DocumentWindowRoot(QuorvaleDocument& document, QUndoStack& undoStack,
                                       QWidget* parent)
    : QWidget(parent), document_(document), undoStack_(undoStack) {
  setObjectName(QStringLiteral("documentWindowRoot"));
  setMinimumSize(minimumWorkspace);
}

DocumentWindowRoot::~DocumentWindowRoot() {
  windowDidDisappear();
}

bool DocumentWindowRoot::hasHandledFirstWindow() {
  return firstWindowHandled;
}
void DocumentWindowRoot::resetFirstWindowForTests() {
  firstWindowHandled = false;
}

std::int64_t DocumentWindowRoot::resolveMovedMedia(QuorvaleDocument& document) {
  const auto& file = document.fileURL();
  if (!file) return 0;
  // Edits a copy, so a document with nothing moved gets no replaceProject call.
  Project copy = document.project();
  const std::int64_t changed = MediaRelinker::resolveMovedPaths(copy, file->parent_path());
  if (changed > 0 && copy != document.project()) document.replaceProject(std::move(copy));
  return changed;
}

void DocumentWindowRoot::makeWorkspace() {
  if (workspace_ || closed_) return;
  auto cache = std::make_shared<ImageCache>(ImageCache::defaultBudget());
  auto loader = std::make_shared<ImageLoader>(cache);
  auto renderer = std::make_shared<FrameRenderer>(loader);
  workspace_ = std::make_unique<Workspace>(document_, Preferences::shared(),
                                           ThumbnailStore::shared(), std::move(renderer));
  workspace_->setUndoStack(&undoStack_);
  // window() is the top-level widget, so the root must already sit in its window here; a root
  // without a parent would register itself.
  workspace_->setWindow(window());
  resolveMovedMedia(document_);
  WorkspaceRegistry::shared().registerWindow(workspace_.get(), window());
  // Coming back from another application: photos renamed or moved meanwhile go offline, or
  // come back. The application's state, not the window's activation, which a child widget
  // never receives.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && workspace_ && !closed_)
              workspace_->refreshMissingAssets();
          });

  // Worked out before the flag is set on the next statement; in the other order no window would
  // ever welcome.
  const bool welcome = !document_.fileURL() && !Preferences::shared().hasCompletedOnboarding() &&
                       !firstWindowHandled && isFreshDocument(document_, undoStack_);
  firstWindowHandled = true;
  buildView();
  // view_ and sheetHost_ are set by now, so a listener can use them at once.
  emit workspaceMade(workspace_.get());
  if (welcome) {
    // Both calls are queued, so they run from the event loop once the show is over, in posting
    // order: the signal first, then the welcome.
    QMetaObject::invokeMethod(this, &DocumentWindowRoot::welcomeDue, Qt::QueuedConnection);
    // Covers a workspace destroyed before the queued call runs; if the root itself goes first, Qt
    // drops the call with its context object.
    QPointer<Workspace> guard(workspace_.get());
    QMetaObject::invokeMethod(
        this,
        [guard] {
          if (Workspace* w = guard.data()) WelcomeFlow::of(*w).presentWelcome();
        },
        Qt::QueuedConnection);
  }
  update();
}

void DocumentWindowRoot::buildView() {
  if (sheetHost_ == nullptr) sheetHost_ = new SheetHost(window());
  view_ = makeWorkspaceView(*workspace_, *sheetHost_, this);
  // A widget takes only one layout, so this counts on makeWorkspace getting here once.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

void DocumentWindowRoot::windowDidDisappear() {
  if (closed_) return;
  // Set before the check for a workspace, so a root that goes away unshown can't make one later.
  closed_ = true;
  if (!workspace_) return;
  workspace_->close();
  // The closed workspace stays allocated until the root is destroyed, so workspace() still returns
  // it.
  WorkspaceRegistry::shared().remove(workspace_.get());
}

void DocumentWindowRoot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  makeWorkspace();
}

void DocumentWindowRoot::paintEvent(QPaintEvent* /*event*/) {
  QPainter(this).fillRect(rect(), Theme::background);
}

}  // namespace quorvale::app
