// The canvas's context menu and its drop target for photos from the bin and files from the
// file manager.

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <unordered_set>

#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "app/workspace/asset_drag_payload.hpp"

namespace quorvale::app {

namespace {

// QMenu shows the text after a tab in its shortcut column. The keys are only displayed, and the
// action itself gets no shortcut.
QString withKeys(const QString& title, ShortcutID id) {
  return title + QLatin1Char('\t') + shortcutText(id);
}

template <class F>
QAction* addItem(QMenu& menu, const QString& title, F handler, bool enabled = true) {
  QAction* action = menu.addAction(title);
  action->setEnabled(enabled);
  // With the menu as context object, the handler is released together with the menu.
  QObject::connect(action, &QAction::triggered, &menu, std::move(handler));
  return action;
}

}  // namespace

// Builds the menu for what lies under the point and changes the selection to match first, because
// the titles, the enabled states and the commands all work from the selection. Returns null
// without a workspace; otherwise the menu is a child of the canvas and the caller shows it.
QMenu* TimelineCanvasView::makeContextMenu(QPoint point) {
  Workspace* workspace = workspace_;
  if (!workspace) return nullptr;
  EditorState& editor = workspace->editor();
  editor.setActivePanel(WorkspacePanel::timeline);
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("TimelineContextMenu"));
  // The menu can outlive the workspace. The guarded pointer then becomes null and the chosen
  // command does nothing.
  QPointer<Workspace> guarded = workspace;
  const auto run = [guarded](void (Workspace::*command)()) {
    return [guarded, command] {
      if (guarded) (guarded.data()->*command)();
    };
  };

  const TimelineGesture::Region region = gestureRegion(point.y());
  if (region.kind == TimelineGesture::Region::Kind::clipLane) {
    const TimelineHit hit =
        editor.layout().hitTest(point.x(), region.yFraction, workspace->index());
    if (hit.kind == TimelineHit::Kind::clip || hit.kind == TimelineHit::Kind::trimHandle) {
      const std::vector<Uuid> ids = workspace->clipIDs();
      // A clip already in the selection keeps the whole selection, so the menu acts on all of it.
      // A clip outside it becomes the only one selected.
      if (hit.index >= 0 && hit.index < static_cast<std::int64_t>(ids.size()) &&
          !editor.selection().contains(ids[static_cast<std::size_t>(hit.index)])) {
        workspace->selectTimelineClip(hit.index, SelectionLogic::Modifier::none);
      }
      // Counted after the selection may have changed: one clip gives "Delete Clip", three give
      // "Delete 3 Clips".
      const std::size_t n = editor.selection().size();
      const QString noun = n == 1 ? QStringLiteral("Clip") : QStringLiteral("%1 Clips").arg(n);
      addItem(*menu, withKeys(QStringLiteral("Duplicate ") + noun, ShortcutID::duplicate),
              run(&Workspace::duplicateSelection));
      addItem(*menu, withKeys(QStringLiteral("Delete ") + noun, ShortcutID::delete_),
              run(&Workspace::deleteSelection));
      addItem(*menu, QStringLiteral("Set Duration…"), run(&Workspace::showSetDuration));
      menu->addSeparator();
      addItem(*menu,
              withKeys(QStringLiteral("Apply Default Transition"), ShortcutID::applyTransition),
              run(&Workspace::applyDefaultTransition));
      addItem(*menu, QStringLiteral("Remove Transition"),
              run(&Workspace::removeSelectedTransitions), workspace->canRemoveTransitions());
      menu->addSeparator();
      // This command takes an argument, so it cannot go through run(). The assets are read again
      // when the item is chosen, while the enabled state is fixed when the menu is built.
      addItem(
          *menu, QStringLiteral("Show in Folder"),
          [guarded] {
            if (guarded) guarded->showInFolder(guarded->selectedClipAssetIDs());
          },
          workspace->canShowInFolder(workspace->selectedClipAssetIDs()));
      return withMnemonics(menu);
    }
    if (hit.kind == TimelineHit::Kind::transition) {
      workspace->selectTransition(hit.index);
      addItem(*menu, QStringLiteral("Remove Transition"),
              run(&Workspace::removeSelectedTransition));
      return withMnemonics(menu);
    }
  }
  // Reached for a point on neither a clip nor a transition. The empty index clears the selection,
  // and only commands for the whole timeline are offered.
  workspace->selectTimelineClip(std::nullopt, SelectionLogic::Modifier::none);
  addItem(*menu, withKeys(QStringLiteral("Select All Clips"), ShortcutID::selectAll),
          run(&Workspace::selectAll), workspace->index().clipCount() > 0);
  addItem(*menu, withKeys(QStringLiteral("Zoom to Fit"), ShortcutID::zoomToFit),
          run(&Workspace::zoomToFit));
  return withMnemonics(menu);
}

// Gives the middle of the first selected clip in timeline order, or the playhead's place in the
// clip lane if no clip is selected. The result goes through the same hit test as a mouse position,
// so it has to lie on the clip itself.
QPoint TimelineCanvasView::keyboardMenuPoint() const {
  const Workspace* workspace = workspace_.data();
  if (!workspace) return rect().center();
  const EditorState& editor = workspace->editor();
  const TimelineMetrics m = TimelineMetrics::forSize(workspace->preferences().textSize());
  const double laneMiddle = m.clipLaneTop + m.clipLaneHeight / 2;
  const std::vector<Uuid> ids = workspace->clipIDs();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!editor.selection().contains(ids[i])) continue;
    const auto slot = static_cast<std::int64_t>(i);
    // The start of the next slot serves as this clip's right edge: edges at 130 and 250 give 190.
    const double x = (editor.layout().xOfSlot(slot, workspace->index()) +
                      editor.layout().xOfSlot(slot + 1, workspace->index())) /
                     2;
    return QPointF(x, laneMiddle).toPoint();
  }
  return QPointF(editor.layout().xOfFrame(editor.playheadFrame()), laneMiddle).toPoint();
}

void TimelineCanvasView::contextMenuEvent(QContextMenuEvent* event) {
  // Asked for from the keyboard, the menu is about the selected clip.
  const QPoint point =
      event->reason() == QContextMenuEvent::Keyboard ? keyboardMenuPoint() : event->pos();
  QMenu* menu = makeContextMenu(point);
  if (!menu) return;
  // popup() returns at once, so the menu must delete itself on closing; as a child of the canvas
  // it would otherwise stay until the canvas is destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(mapToGlobal(point));
  event->accept();
}

// Answers whether the payload could be dropped and, if so, moves the indicator to the slot under
// the pointer. URLs are accepted here without checking that they are local; performDragOperation
// checks that at the drop.
Qt::DropAction TimelineCanvasView::updateDrag(const QMimeData& payload, QPointF point) {
  Workspace* workspace = workspace_;
  if (!workspace) return Qt::IgnoreAction;
  if (!offersAssetIDs(payload) && !payload.hasUrls()) return Qt::IgnoreAction;
  workspace->editor().setDropIndicatorIndex(
      workspace->editor().layout().dropSlot(point.x(), workspace->index()));
  return Qt::CopyAction;
}

void TimelineCanvasView::clearDropIndicator() {
  if (Workspace* workspace = workspace_.data())
    workspace->editor().setDropIndicatorIndex(std::nullopt);
}

bool TimelineCanvasView::performDragOperation(const QMimeData& payload, QPointF point) {
  Workspace* workspace = workspace_;
  if (!workspace) return false;
  // The slot comes from the same dropSlot() call that placed the indicator, so the clips go in
  // where it was shown.
  const std::int64_t slot = workspace->editor().layout().dropSlot(point.x(), workspace->index());
  // Cleared before any of the returns below, because a drop is not followed by a leave event and a
  // refused one would keep the indicator on screen.
  workspace->editor().setDropIndicatorIndex(std::nullopt);

  // Asset IDs take precedence: a payload that also carries URLs is not imported as files.
  if (offersAssetIDs(payload)) {
    // Only photos of this project become clips, in the order dragged, so the undo step is
    // named after the clips really added.
    std::vector<Uuid> known;
    const auto& assets = workspace->assetsByID();
    for (const Uuid& id : draggedAssetIDs(payload)) {
      if (assets.contains(id)) known.push_back(id);
    }
    if (known.empty()) return false;
    // The drop counts as done only if at least one clip was added.
    return !workspace->addClips(known, slot).empty();
  }

  const QList<QUrl> urls = payload.urls();
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : urls) {
    // One URL that is not a local file refuses the whole drop, so no part of the list is imported.
    if (!url.isLocalFile()) return false;
    files.emplace_back(url.toLocalFile().toStdString());
  }
  // The import callback may be unset, and then the drop is refused. True means the files were
  // handed over, not that each was imported.
  if (files.empty() || !importFiles_) return false;
  importFiles_(*workspace, std::move(files), slot);
  return true;
}

// Qt sends move events only after the enter event has been accepted, so an unsuitable payload is
// turned away here.
void TimelineCanvasView::dragEnterEvent(QDragEnterEvent* event) {
  const Qt::DropAction action = updateDrag(*event->mimeData(), event->position());
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

void TimelineCanvasView::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction action = updateDrag(*event->mimeData(), event->position());
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  // The action is set explicitly because the source may propose a move, while a drop here only
  // copies.
  event->setDropAction(action);
  // No answer rectangle: every move is asked again, so the slot follows the pointer.
  event->accept();
}

// The drag went away without a drop, so the indicator has to be removed here.
void TimelineCanvasView::dragLeaveEvent(QDragLeaveEvent* event) {
  clearDropIndicator();
  event->accept();
}

void TimelineCanvasView::dropEvent(QDropEvent* event) {
  if (performDragOperation(*event->mimeData(), event->position())) {
    // Reporting a copy tells the source to keep its originals.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace quorvale::app
