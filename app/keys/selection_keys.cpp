/*
 * Carries out the selection keys on the bin or the timeline, whichever panel is active, and moves
 * the selected clips. Plain steps start from the ends of the current selection, while extending
 * and toggling start from the panel's cursor. Places are indices into a list fetched at the start
 * of each call, so they hold only until the workspace changes.
 */
#include "app/keys/selection_keys.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

// The first and last places of the selected items in a list, if any is selected.
struct Span {
  // Set together with `last`, so testing one of them is enough.
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> last;
};

// With the second and fourth of five items selected, gives first 1 and last 3; gaps are not
// recorded.
template <class Ids, class Selected>
Span spanOf(const Ids& ids, const Selected& isSelected) {
  Span span;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!isSelected(ids[i])) continue;
    if (!span.first) span.first = static_cast<std::int64_t>(i);
    span.last = static_cast<std::int64_t>(i);
  }
  return span;
}

// Steps outward from the selection: with places 1 to 3 of 5 selected, forward gives 4 and back
// gives 0. At an end it stays there. With nothing selected, forward starts at the first item and
// back at the last. The empty list must return early, as the clamp's upper bound would be -1.
std::optional<std::int64_t> neighbour(const Span& span, int direction, std::int64_t count) {
  if (count == 0) return std::nullopt;
  if (!span.first) return direction > 0 ? 0 : count - 1;
  return std::clamp<std::int64_t>(direction > 0 ? *span.last + 1 : *span.first - 1, 0, count - 1);
}

// The place of an identifier in a list, if it is there.
template <class Ids, class Key>
std::optional<std::int64_t> placeOf(const Ids& ids, const std::optional<Uuid>& id, const Key& key) {
  // No identifier and one no longer in the list give the same empty result.
  if (!id) return std::nullopt;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (key(ids[i]) == *id) return static_cast<std::int64_t>(i);
  return std::nullopt;
}

const Uuid& assetKey(const MediaAsset& asset) {
  return asset.id;
}
const Uuid& clipKey(const Uuid& id) {
  return id;
}

void selectClipByKeys(Workspace& workspace, std::int64_t index, SelectionLogic::Modifier modifier) {
  workspace.selectTimelineClip(index, modifier);
  workspace.revealClip(index);
}

}  // namespace

void selectAdjacent(Workspace& workspace, int direction) {
  const EditorState& editor = workspace.editor();
  if (editor.activePanel() == WorkspacePanel::bin) {
    const std::vector<MediaAsset> shown = workspace.visibleBinAssets();
    const Span span = spanOf(
        shown, [&](const MediaAsset& asset) { return editor.binSelection().contains(asset.id); });
    if (const auto next = neighbour(span, direction, static_cast<std::int64_t>(shown.size())))
      workspace.selectBinAsset(shown[static_cast<std::size_t>(*next)].id,
                               SelectionLogic::Modifier::none);
    return;
  }
  const std::vector<Uuid> ids = workspace.clipIDs();
  const Span span = spanOf(ids, [&](const Uuid& id) { return editor.selection().contains(id); });
  std::optional<std::int64_t> next;
  // With nothing selected, the clip under the playhead comes first, in either direction. At frame
  // 45 of three thirty-frame clips that is clip 1, not an end of the list. Without one, neighbour
  // picks the end.
  if (!span.first && !ids.empty()) next = workspace.index().clipIndex(editor.playheadFrame());
  if (!next) next = neighbour(span, direction, static_cast<std::int64_t>(ids.size()));
  if (next) selectClipByKeys(workspace, *next, SelectionLogic::Modifier::none);
}

void extendSelection(Workspace& workspace, int direction) {
  const EditorState& editor = workspace.editor();
  // Called only with a cursor found in the list, so the count is at least 1 and the clamp's bounds
  // are valid.
  const auto step = [direction](std::int64_t cursor, std::size_t count) {
    return std::clamp<std::int64_t>(cursor + (direction > 0 ? 1 : -1), 0,
                                    static_cast<std::int64_t>(count) - 1);
  };
  if (editor.activePanel() == WorkspacePanel::bin) {
    const std::vector<MediaAsset> shown = workspace.visibleBinAssets();
    const auto cursor = placeOf(shown, editor.binCursor(), assetKey);
    // Without a cursor in the shown list there is nothing to extend from, so the key selects as a
    // plain arrow would.
    if (!cursor) return selectAdjacent(workspace, direction);
    workspace.selectBinAsset(shown[static_cast<std::size_t>(step(*cursor, shown.size()))].id,
                             SelectionLogic::Modifier::extend);
    return;
  }
  const std::vector<Uuid> ids = workspace.clipIDs();
  const auto cursor = placeOf(ids, editor.selectionCursor(), clipKey);
  if (!cursor) return selectAdjacent(workspace, direction);
  selectClipByKeys(workspace, step(*cursor, ids.size()), SelectionLogic::Modifier::extend);
}

void toggleSelected(Workspace& workspace) {
  const EditorState& editor = workspace.editor();
  if (editor.activePanel() == WorkspacePanel::bin) {
    const std::vector<MediaAsset> shown = workspace.visibleBinAssets();
    // Only checks that the cursor's photo is among those shown; one that isn't is left alone.
    if (placeOf(shown, editor.binCursor(), assetKey))
      workspace.selectBinAsset(*editor.binCursor(), SelectionLogic::Modifier::toggle);
    return;
  }
  const std::vector<Uuid> ids = workspace.clipIDs();
  if (const auto cursor = placeOf(ids, editor.selectionCursor(), clipKey))
    selectClipByKeys(workspace, *cursor, SelectionLogic::Modifier::toggle);
}

bool canMoveSelectedClipsBy(const Workspace& workspace, int places) {
  const IDSet& selection = workspace.editor().selection();
  const std::vector<Uuid> ids = workspace.clipIDs();
  const Span span = spanOf(ids, [&](const Uuid& id) { return selection.contains(id); });
  const auto count = static_cast<std::int64_t>(ids.size());
  if (!span.first || places == 0) return false;
  // Selected clips with others between them close up when moved, even at an end.
  const auto selected =
      std::count_if(ids.begin(), ids.end(), [&](const Uuid& id) { return selection.contains(id); });
  // Clips 1 and 2 span 2 places and number 2, so they are together; clips 1 and 3 span 3 places
  // and are not.
  const bool together = *span.last - *span.first + 1 == selected;
  if (!together) return true;
  // A block without gaps needs room on the side it moves to: clips 3 and 4 of 5 can go earlier but
  // not later.
  return places < 0 ? *span.first > 0 : *span.last < count - 1;
}

bool moveSelectedClipsBy(Workspace& workspace, int places) {
  if (!canMoveSelectedClipsBy(workspace, places)) return false;
  // A copy, so the set handed to moveClips stays the same while the move changes the workspace.
  const IDSet selection = workspace.editor().selection();
  const std::vector<Uuid> ids = workspace.clipIDs();
  const Span span = spanOf(ids, [&](const Uuid& id) { return selection.contains(id); });
  const auto count = static_cast<std::int64_t>(ids.size());
  // A slot counts the clips before the move: earlier lands before the clip `places` ahead of
  // the first, later after the clip `places` past the last.
  const std::int64_t slot = places < 0 ? *span.first + places : *span.last + 1 + places;
  // With clips 1 and 2 of 5 selected, one place later gives slot 4, just past clip 3, and one
  // earlier gives slot 0. The clamp turns a longer jump into a move to the end.
  return workspace.moveClips(selection, std::clamp<std::int64_t>(slot, 0, count));
}

void addBinSelectionFromBin(Workspace& workspace) {
  // The router consumes Return even when this does nothing.
  if (workspace.editor().activePanel() != WorkspacePanel::bin) return;
  workspace.addBinSelectionToTimeline();
  // The keys stay in the bin, for the next photo; so does the active panel.
  workspace.editor().setActivePanel(WorkspacePanel::bin);
}

}  // namespace quorvale::app
