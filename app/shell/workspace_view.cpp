/*
 * Lays out a document window's content and keeps its sheets and alerts in step with the editor
 * state. Change signals drive it: a handler reads the state, then opens a dialog, dismisses the
 * one shown, or does nothing if they already agree. Closing runs a callback that forgets the
 * dialog and resets the state, so both directions end in the same place. Dialogs come from a table
 * of makers shared by all views, except the duration sheet and the removal alert, which are built
 * here.
 */
#include "app/shell/workspace_view.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/alert.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/theme.hpp"
#include "app/shell/command_bar.hpp"
#include "app/shell/panel_keys.hpp"
#include "app/shell/panels_layout.hpp"
#include "app/shell/set_duration_sheet.hpp"
#include "app/shell/shortcut_sheet.hpp"
#include "app/shell/status_bar.hpp"
#include "app/workspace/sheet_host.hpp"

namespace quorvale::app {

namespace {

// A static inside a function is built on first use, so makers can be registered from other source
// files without depending on the order in which globals are initialised.
std::map<WorkspaceView::Sheet, WorkspaceView::SheetMaker>& sheetMakers() {
  static std::map<WorkspaceView::Sheet, WorkspaceView::SheetMaker> makers{
      {WorkspaceView::Sheet::shortcuts,
       [](Workspace&, QWidget* parent) -> QDialog* { return new ShortcutSheet(parent); }},
  };
  return makers;
}

}  // namespace

// Replaces an earlier maker for the same sheet. The table is read when a sheet is about to open,
// so a dialog already shown is unaffected.
void WorkspaceView::setSheetMaker(Sheet sheet, SheetMaker maker) {
  sheetMakers()[sheet] = std::move(maker);
}

QString WorkspaceView::removalTitle(std::size_t count) {
  if (count == 1) return QStringLiteral("Remove this image from the project?");
  return QStringLiteral("Remove %1 images from the project?").arg(count);
}

QString WorkspaceView::removalMessage(std::int64_t clipCount) {
  const QString clips = clipCount == 1 ? QStringLiteral("1 clip uses it")
                                       : QStringLiteral("%1 clips use them").arg(clipCount);
  return clips + QStringLiteral(
                     " on the timeline; they will be removed too. The files stay on disk. You "
                     "can undo this.");
}

// The host is kept as a reference and used whenever a sheet opens or closes, so it must outlive
// the view's handling of signals; the workspace is tracked by a QPointer and may go first.
WorkspaceView::WorkspaceView(Workspace& workspace, SheetHost& host, QWidget* bin, QWidget* monitor,
                             QWidget* inspector, QWidget* timeline, QWidget* parent)
    : QWidget(parent),
      workspace_(&workspace),
      host_(host),
      commandBar_(new CommandBar(workspace, this)),
      panels_(new PanelsLayout(workspace.preferences(), bin, monitor, inspector, timeline, this)),
      statusBar_(new StatusBar(workspace, this)) {
  setObjectName(QStringLiteral("workspaceView"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(commandBar_);
  stack->addWidget(panels_, 1);
  stack->addWidget(statusBar_);

  tourTargets_.set(TourStep::media, bin);
  tourTargets_.set(TourStep::program, monitor);
  tourTargets_.set(TourStep::inspector, inspector);
  tourTargets_.set(TourStep::timeline, timeline);
  // The export button belongs to the command bar, so the bar has to exist before the targets are
  // filled in.
  tourTargets_.set(TourStep::export_, commandBar_->exportButton());
  new TourOverlay(workspace, tourTargets_, this);
  new PanelKeys(workspace, *this, {bin, monitor, inspector, timeline});
  if (QWidget* canvas = PanelKeys::canvasOf(*timeline)) {
    // Tab meets the timeline's title bar before the lanes below it, in reading order.
    if (auto* last = timeline->findChild<QWidget*>(QStringLiteral("timeline.zoomToFit")))
      QWidget::setTabOrder(last, canvas);
    // The window opens with the keys on the timeline, not on its first button: Space plays.
    canvas->setFocus(Qt::OtherFocusReason);
  }

  // bindFlag also reads the flag at once, so a sheet already asked for opens during construction.
  // The two plain connections after these calls react to later changes only.
  bindFlag(Sheet::exportMovie, &EditorState::isExportPresented, &EditorState::setExportPresented,
           &EditorState::isExportPresentedChanged);
  bindFlag(Sheet::relink, &EditorState::isRelinkPresented, &EditorState::setRelinkPresented,
           &EditorState::isRelinkPresentedChanged);
  bindFlag(Sheet::fitToDuration, &EditorState::isFitToDurationPresented,
           &EditorState::setFitToDurationPresented, &EditorState::isFitToDurationPresentedChanged);
  bindFlag(Sheet::welcome, &EditorState::isWelcomePresented, &EditorState::setWelcomePresented,
           &EditorState::isWelcomePresentedChanged);
  bindFlag(Sheet::shortcuts, &EditorState::isShortcutsPresented,
           &EditorState::setShortcutsPresented, &EditorState::isShortcutsPresentedChanged);
  connect(&workspace.editor(), &EditorState::pendingAssetRemovalChanged, this,
          &WorkspaceView::showRemovalAlert);
  connect(&workspace.editor(), &EditorState::durationEditClipIDsChanged, this,
          &WorkspaceView::showSetDuration);
}

void WorkspaceView::showSetDuration() {
  Workspace* w = workspace_.data();
  if (w == nullptr) return;
  // References to std::map elements survive later insertions, so this one stays valid while other
  // sheets are added.
  QPointer<QDialog>& shown = shown_[Sheet::setDuration];
  const auto& clips = w->editor().durationEditClipIDs();
  if (!clips) {
    if (shown) host_.dismiss(shown);
    return;
  }
  // An open sheet keeps the clips it was made with, even if the ids change meanwhile.
  if (shown) return;
  auto* sheet = new SetDurationSheet(*w, *clips, window());
  shown = sheet;
  QPointer<Workspace> guard(w);
  // However the sheet closes, no clips wait for a duration afterwards.
  host_.present(sheet, [this, guard] {
    // The entry is emptied before the state is reset: a change signal from the reset leads back
    // into this method, which then finds no sheet to dismiss.
    shown_[Sheet::setDuration] = nullptr;
    if (Workspace* live = guard.data()) live->editor().setDurationEditClipIDs(std::nullopt);
  });
}

// Ties one boolean of the editor state to one sheet. The getter, setter and signal come as member
// pointers, and the handler copies them, so it can run long after this call has returned.
void WorkspaceView::bindFlag(Sheet sheet, bool (EditorState::*read)() const,
                             void (EditorState::*write)(bool), void (EditorState::*changed)()) {
  Workspace* owner = workspace_.data();
  if (owner == nullptr) return;
  EditorState& editor = owner->editor();
  const auto follow = [this, sheet, read, write] {
    Workspace* w = workspace_.data();
    if (w == nullptr) return;
    EditorState& state = w->editor();
    QPointer<QDialog>& shown = shown_[sheet];
    if (!(state.*read)()) {
      if (shown) host_.dismiss(shown);
      return;
    }
    if (shown) return;
    const auto maker = sheetMakers().find(sheet);
    // With no maker, or one that returns null, no dialog opens and the flag is left as it is.
    if (maker == sheetMakers().end() || !maker->second) return;
    QDialog* dialog = maker->second(*w, window());
    if (dialog == nullptr) return;
    // Recorded before presenting, so a change arriving meanwhile finds the sheet shown and makes
    // no second one.
    shown = dialog;
    QPointer<Workspace> guard(w);
    host_.present(dialog, [this, sheet, write, guard] {
      shown_[sheet] = nullptr;
      if (Workspace* live = guard.data()) (live->editor().*write)(false);
    });
  };
  connect(&editor, changed, this, follow);
  // Catches a flag raised before the connection existed, for which no signal would come.
  follow();
}

void WorkspaceView::showRemovalAlert() {
  Workspace* w = workspace_.data();
  if (w == nullptr) return;
  const auto& pending = w->editor().pendingAssetRemoval();
  if (!pending) {
    if (removalAlert_) host_.dismiss(removalAlert_);
    return;
  }
  if (removalAlert_) return;
  // Sums the uses of the pending assets; one missing from the usage map adds nothing. Assets used
  // 2 and 3 times plus an unused one give 5.
  std::int64_t clips = 0;
  for (const Uuid& id : *pending) {
    if (const auto it = w->usage().find(id); it != w->usage().end()) clips += it->second;
  }
  Alert alert;
  alert.name = QStringLiteral("removalAlert");
  alert.text = removalTitle(pending->size());
  alert.detail = removalMessage(clips);
  // The order matters: the answer is an index into this list, and the callback takes 0 as Remove.
  alert.buttons = {{QStringLiteral("Remove"), QMessageBox::DestructiveRole},
                   {{}, QMessageBox::RejectRole, QMessageBox::Cancel}};
  QPointer<Workspace> guard(w);
  removalAlert_ = presentAlert(window(), alert, [this, guard](std::optional<std::size_t> answer) {
    removalAlert_ = nullptr;
    Workspace* live = guard.data();
    if (live == nullptr) return;
    // Only Remove removes, and only what is still pending; Cancel and Escape remove nothing.
    const auto pendingNow = live->editor().pendingAssetRemoval();
    // An empty answer never equals 0. The pending ids were copied above, so removeAssets gets a
    // list that stays intact if the editor's own changes during the removal.
    if (answer == 0u && pendingNow) live->removeAssets(*pendingNow);
    live->editor().setPendingAssetRemoval(std::nullopt);
  });
}

void WorkspaceView::paintEvent(QPaintEvent* /*event*/) {
  QPainter(this).fillRect(rect(), Theme::background);
}

}  // namespace quorvale::app
