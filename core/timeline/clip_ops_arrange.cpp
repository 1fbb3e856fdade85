// Removing, deleting, moving, duplicating and reordering clips.

#include <algorithm>
#include <iterator>

#include "core/timeline/clip_ops.hpp"

namespace quorvale::ClipOps {

namespace detail {

// Indices come back in ascending timeline order, whatever order the scope was built in: a scope of
// clips 4 and 1 gives 1, 4. Ids that match no clip add nothing, so the result can be shorter than
// the selection, or empty.
std::vector<std::size_t> positionsInScope(const ClipScope& scope, const CowList<Clip>& clips) {
  std::vector<std::size_t> positions;
  if (scope.isAll()) positions.reserve(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (scope.contains(clips[i].id)) positions.push_back(i);
  return positions;
}

}  // namespace detail

namespace {

// Keeps the elements `drop` rejects; leaves the list untouched (and shared) when none is.
template <class T, class Drop>
std::size_t removeWhere(CowList<T>& list, Drop&& drop) {
  // The survivors are gathered in a separate vector, because writing to the list at all would end
  // its sharing with other copies of the project.
  std::vector<T> kept;
  kept.reserve(list.size());
  for (const T& element : list)
    if (!drop(element)) kept.push_back(element);
  // The count has to be taken before `kept` is moved from on the next line.
  const std::size_t removed = list.size() - kept.size();
  if (removed > 0) list.assign(std::move(kept));
  return removed;
}

// The clips in scope permute among the slots they occupied; the rest stay where they are.
template <class Reorder>
void reorderInScope(const ClipScope& scope, Project& project, Reorder&& reorder) {
  const std::vector<std::size_t> positions = detail::positionsInScope(scope, project.clips);
  if (positions.size() < 2) return;
  std::vector<Clip> chosen;
  chosen.reserve(positions.size());
  // All chosen clips are copied out before the first slot is written; otherwise an early write
  // could overwrite a clip that a later slot still needs.
  for (std::size_t p : positions) chosen.push_back(project.clips[p]);
  std::vector<Clip> reordered = reorder(std::move(chosen));
  // Result k goes to the k-th occupied slot. Reversing clips 0, 2 and 4 of five writes 4, 2, 0 to
  // slots 0, 2, 4 and gives 4, 1, 2, 3, 0.
  for (std::size_t k = 0; k < positions.size() && k < reordered.size(); ++k)
    detail::storeIfChanged(project.clips, positions[k], std::move(reordered[k]));
}

}  // namespace

// Both lists are filtered by the same ids, not by checking clips against the remaining assets. A
// clip whose asset was already absent therefore stays unless its asset id is named here.
void removeAssets(const std::unordered_set<Uuid>& assetIDs, Project& project) {
  if (assetIDs.empty()) return;
  removeWhere(project.assets, [&](const MediaAsset& asset) { return assetIDs.contains(asset.id); });
  removeWhere(project.clips, [&](const Clip& clip) { return assetIDs.contains(clip.assetID); });
}

std::int64_t deleteClips(const std::unordered_set<Uuid>& clipIDs, Project& project) {
  if (clipIDs.empty()) return 0;
  const std::size_t removed =
      removeWhere(project.clips, [&](const Clip& clip) { return clipIDs.contains(clip.id); });
  return static_cast<std::int64_t>(removed);
}

// `dropSlot` is a gap in the list as it stands before the move: 0 is in front of the first clip
// and the clip count is behind the last. The moved clips keep their timeline order. Returns
// whether the order changed.
bool moveClips(const std::unordered_set<Uuid>& clipIDs, std::int64_t dropSlot, Project& project) {
  const CowList<Clip>& clips = project.clips;
  const std::size_t slot = detail::clampedSlot(dropSlot, clips.size());
  std::vector<Clip> moving;
  std::vector<Clip> staying;
  staying.reserve(clips.size());
  std::size_t movingBeforeSlot = 0;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clipIDs.contains(clips[i].id)) {
      moving.push_back(clips[i]);
      // Taking these clips out shifts the gap left. Moving clips 1 and 3 of six to slot 5 inserts
      // them at 5 - 2 = 3 among 0, 2, 4, 5, which gives 0, 2, 4, 1, 3, 5.
      if (i < slot) ++movingBeforeSlot;
    } else {
      staying.push_back(clips[i]);
    }
  }
  if (moving.empty()) return false;

  // The slot counted among the clips that stay; never past their end.
  const std::size_t at = std::min(slot - movingBeforeSlot, staying.size());
  std::vector<Clip> moved;
  moved.reserve(clips.size());
  moved.insert(moved.end(), std::make_move_iterator(staying.begin()),
               std::make_move_iterator(staying.begin() + static_cast<std::ptrdiff_t>(at)));
  moved.insert(moved.end(), std::make_move_iterator(moving.begin()),
               std::make_move_iterator(moving.end()));
  moved.insert(moved.end(),
               std::make_move_iterator(staying.begin() + static_cast<std::ptrdiff_t>(at)),
               std::make_move_iterator(staying.end()));

  // `clips` still refers to the old list here, so the comparison must come before the assign. A
  // block dropped onto its own place stops here and keeps the shared storage.
  bool changed = false;
  for (std::size_t i = 0; i < moved.size() && !changed; ++i) changed = moved[i].id != clips[i].id;
  if (changed) project.clips.assign(std::move(moved));
  return changed;
}

std::vector<Uuid> duplicateClips(const std::unordered_set<Uuid>& clipIDs, Project& project) {
  std::vector<Uuid> copies;
  if (clipIDs.empty()) return copies;
  std::vector<Clip> clips;
  clips.reserve(project.clips.size());
  for (const Clip& clip : project.clips) {
    clips.push_back(clip);
    if (!clipIDs.contains(clip.id)) continue;
    Clip copy = clip;
    // With the source's id, a later selection by id would match both clips.
    copy.id = Uuid::random();
    copies.push_back(copy.id);
    clips.push_back(std::move(copy));
  }
  if (!copies.empty()) project.clips.assign(std::move(clips));
  return copies;
}

void sortClips(SortKey key, bool ascending, const ClipScope& scope, Project& project) {
  reorderInScope(scope, project, [&](std::vector<Clip> chosen) {
    // The qualified name calls the sort of the enclosing namespace, which gets the assets by id
    // for keys that clips don't hold themselves.
    return quorvale::sortClips(chosen, key, ascending, project.assetsByID());
  });
}

void reverseClips(const ClipScope& scope, Project& project) {
  reorderInScope(scope, project, [](std::vector<Clip> chosen) {
    std::reverse(chosen.begin(), chosen.end());
    return chosen;
  });
}

// With fewer than two clips in scope the callback is not run, so nothing is drawn from `random`.
void shuffleClips(const ClipScope& scope, RandomSource random, Project& project) {
  reorderInScope(scope, project,
                 [&](std::vector<Clip> chosen) { return shuffled(std::move(chosen), random); });
}

}  // namespace quorvale::ClipOps
