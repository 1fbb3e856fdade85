// The timeline's and the bin's selections: clicks with modifiers, selecting what an edit made,
// select all and clear. None of it touches the document.

#include <algorithm>

#include "app/workspace/workspace.hpp"
#include "core/media/bin_query.hpp"

namespace quorvale::app {

// Filters by the search text and sorts by the user's order and direction. Clicks and select all
// both use this list, so a range covers what the bin shows, in the order it shows it.
std::vector<MediaAsset> Workspace::visibleBinAssets() const {
  const std::vector<MediaAsset> all = assets_.toVector();
  return BinQuery::apply(all, editor_->binSearch(), preferences_.binOrder(),
                         preferences_.binAscending());
}

// Turns the asset id into a position in the visible list, because SelectionLogic works on indexes.
// An empty id, or one the search hides, leaves clicked empty.
void Workspace::selectBinAsset(std::optional<Uuid> assetID, SelectionLogic::Modifier modifier) {
  editor_->setActivePanel(WorkspacePanel::bin);
  std::vector<Uuid> ids;
  std::optional<std::int64_t> clicked;
  for (const MediaAsset& asset : visibleBinAssets()) {
    // Read before the push, so the size equals this asset's own index: for the second visible
    // asset it is 1.
    if (assetID && asset.id == *assetID) clicked = static_cast<std::int64_t>(ids.size());
    ids.push_back(asset.id);
  }
  auto result =
      SelectionLogic::apply(clicked, modifier, ids, editor_->binSelection(), editor_->binAnchor());
  editor_->setBinSelection(std::move(result.selection));
  editor_->setBinAnchor(result.anchor);
  if (clicked) editor_->setBinCursor(*assetID);
}

void Workspace::selectTimelineClip(std::optional<std::int64_t> clipIndex,
                                   SelectionLogic::Modifier modifier) {
  editor_->setActivePanel(WorkspacePanel::timeline);
  // A transition and clips are not selected together; picking either one clears the other.
  editor_->setSelectedTransitionClipID(std::nullopt);
  const std::vector<Uuid> ids = clipIDs();
  auto result = SelectionLogic::apply(clipIndex, modifier, ids, editor_->selection(),
                                      editor_->selectionAnchor());
  editor_->setSelection(std::move(result.selection));
  editor_->setSelectionAnchor(result.anchor);
  // SelectionLogic gets the index as it came, but the lookup here needs a valid one. With 3 clips,
  // 0 to 2 move the cursor, while -1 and 3 leave it where it was.
  if (clipIndex && *clipIndex >= 0 && *clipIndex < static_cast<std::int64_t>(ids.size()))
    editor_->setSelectionCursor(ids[static_cast<std::size_t>(*clipIndex)]);
}

// Makes the timeline active even when it then selects nothing, as for an index out of range or a
// clip without an outgoing transition. The transition is stored by the id of the clip it leaves.
void Workspace::selectTransition(std::int64_t clipIndex) {
  editor_->setActivePanel(WorkspacePanel::timeline);
  if (clipIndex < 0 || clipIndex >= static_cast<std::int64_t>(project_.clips.size())) return;
  const Clip& clip = project_.clips[static_cast<std::size_t>(clipIndex)];
  if (!clip.transitionOut) return;
  editor_->setSelection({});
  editor_->setSelectedTransitionClipID(clip.id);
}

// The anchor is the first chosen clip in timeline order, whatever the order of ids: for clips a,
// b, c and ids {c, a} it is a. If no id matches a clip, the anchor is cleared.
void Workspace::selectClips(const std::vector<Uuid>& ids) {
  IDSet chosen(ids.begin(), ids.end());
  std::optional<Uuid> anchor;
  for (const Clip& clip : project_.clips) {
    if (chosen.contains(clip.id)) {
      anchor = clip.id;
      break;
    }
  }
  // Moves the set away, so the search for the anchor has to come before it.
  editor_->setSelection(std::move(chosen));
  editor_->setSelectionAnchor(anchor);
  editor_->setSelectedTransitionClipID(std::nullopt);
}

// Acts on the bin only when that panel is active and otherwise on the timeline. In the bin, assets
// hidden by the search stay out of the selection.
void Workspace::selectAll() {
  if (editor_->activePanel() == WorkspacePanel::bin) {
    const std::vector<MediaAsset> visible = visibleBinAssets();
    IDSet ids;
    for (const MediaAsset& asset : visible) ids.insert(asset.id);
    editor_->setBinSelection(std::move(ids));
    editor_->setBinAnchor(visible.empty() ? std::nullopt : std::optional(visible.front().id));
    return;
  }
  const std::vector<Uuid> ids = clipIDs();
  editor_->setSelection(IDSet(ids.begin(), ids.end()));
  // front() may not be called on an empty list, so an empty timeline clears the anchor instead.
  editor_->setSelectionAnchor(ids.empty() ? std::nullopt : std::optional(ids.front()));
  editor_->setSelectedTransitionClipID(std::nullopt);
}

// Clears both panels whichever is active, but leaves the active panel and the two cursors as they
// are.
void Workspace::clearSelection() {
  editor_->setSelection({});
  editor_->setBinSelection({});
  editor_->setSelectionAnchor(std::nullopt);
  editor_->setSelectedTransitionClipID(std::nullopt);
  editor_->setBinAnchor(std::nullopt);
}

}  // namespace quorvale::app
