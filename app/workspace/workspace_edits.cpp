// The commands that change the clips and media of a project. Each runs the edit path with one
// clip operation and names its step; an edit that changes nothing leaves no step.

#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/platform/qt_text.hpp"
#include "app/platform/show_in_folder.hpp"
#include "app/work/seeded_random.hpp"
#include "app/workspace/workspace.hpp"
#include "core/model/transition.hpp"
#include "core/timeline/clip_ops.hpp"
#include "core/timeline/random_source.hpp"

namespace quorvale::app {

namespace {

// "Add Clip" for one, "Add 3 Clips" for more: the count in plain digits.
QString counted(std::size_t count, const char* verb, const char* one, const char* many) {
  // A count of zero takes the plural form below, so callers return before naming a step for
  // nothing.
  if (count == 1) return QStringLiteral("%1 %2").arg(QLatin1String(verb), QLatin1String(one));
  return QStringLiteral("%1 %2 %3")
      .arg(QLatin1String(verb), QString::number(count), QLatin1String(many));
}

}  // namespace

// Returns the ids of the clips the edit made. Ids that match no photo in the project make no clip,
// so the result can be empty although assetIDs is not.
std::vector<Uuid> Workspace::addClips(const std::vector<Uuid>& assetIDs,
                                      std::optional<std::int64_t> slot) {
  if (assetIDs.empty()) return {};
  std::vector<Uuid> made;
  apply(counted(assetIDs.size(), "Add", "Clip", "Clips"), [&](Project& project) {
    // Worked out inside the edit, from the project being changed: with two clips and no slot
    // given, the new clips start at 2, after the last one.
    const std::int64_t at = slot.value_or(static_cast<std::int64_t>(project.clips.size()));
    made = ClipOps::insertClips(assetIDs, at, project);
  });
  // When nothing was inserted, the selection and the active panel stay as they were.
  if (!made.empty()) {
    selectClips(made);
    editor_->setActivePanel(WorkspacePanel::timeline);
  }
  return made;
}

void Workspace::addBinSelectionToTimeline() {
  addBinAssetsToTimeline(editor_->binSelection());
}

// Walks the visible assets instead of the set, because the set's order means nothing to the user:
// the clips arrive in the order visibleBinAssets gives, and ids that are not visible are left out.
void Workspace::addBinAssetsToTimeline(const IDSet& assetIDs) {
  std::vector<Uuid> ids;
  for (const MediaAsset& asset : visibleBinAssets())
    if (assetIDs.contains(asset.id)) ids.push_back(asset.id);
  if (!ids.empty()) addClips(ids);
}

bool Workspace::moveClips(const IDSet& clipIDs, std::int64_t slot) {
  if (clipIDs.empty()) return false;
  return apply(counted(clipIDs.size(), "Move", "Clip", "Clips"),
               [&](Project& project) { ClipOps::moveClips(clipIDs, slot, project); });
}

bool Workspace::moveSelectedClips(std::int64_t slot) {
  // Copied, so the set stays the same for the whole move even if the selection changes meanwhile.
  const IDSet selection = editor_->selection();
  return moveClips(selection, slot);
}

// Opens the transaction that gathers the following trimClip calls into one undo step. It must be
// closed by ending the transaction or by cancelTrim.
void Workspace::beginTrim() {
  // A transaction still open is ended first, and the edits held back by it run before the trim
  // starts.
  if (document_.transaction()) {
    document_.endTransaction();
    flushDeferred();
  }
  document_.beginTransaction(QStringLiteral("Trim Clip"));
}

// frames is the clip's whole new length, not a change to it, so repeated calls during a drag do
// not add up: 31, 32, 33 ends at 33.
void Workspace::trimClip(const Uuid& clipID, std::int64_t frames) {
  apply(QStringLiteral("Trim Clip"), [&](Project& project) {
    ClipOps::setDuration(frames, ClipScope::clips({clipID}), project);
  });
}

void Workspace::cancelTrim() {
  // Takes the transaction out of the document instead of ending it, so no undo step is registered
  // for the abandoned trim.
  std::optional<QuorvaleDocument::Transaction> open = document_.takeTransaction();
  if (!open) return;
  if (document_.project() != open->before) document_.replaceProject(std::move(open->before));
  // Runs after the old project is back. Flushed earlier, the deferred edits would be overwritten
  // by the restore.
  flushDeferred();
}

void Workspace::setDuration(std::int64_t frames, const IDSet& clipIDs) {
  if (clipIDs.empty()) return;
  const QString name = clipIDs.size() == 1
                           ? QStringLiteral("Set Duration")
                           : QStringLiteral("Set Duration of %1 Clips").arg(clipIDs.size());
  apply(name, [&](Project& project) {
    // A clip lasts at least one frame: -5 becomes 1, while 12 stays 12.
    ClipOps::setDuration(std::max<std::int64_t>(frames, 1), ClipScope::clips(clipIDs), project);
  });
}

void Workspace::showSetDuration() {
  if (editor_->selection().empty()) return;
  editor_->setDurationEditClipIDs(editor_->selection());
}

void Workspace::showKeyboardShortcuts() {
  editor_->setShortcutsPresented(true);
}

void Workspace::duplicateSelection() {
  const IDSet selection = editor_->selection();
  if (selection.empty()) return;
  // Filled inside the edit and selected afterwards, so the next command acts on the copies and not
  // on the originals.
  std::vector<Uuid> copies;
  apply(counted(selection.size(), "Duplicate", "Clip", "Clips"),
        [&](Project& project) { copies = ClipOps::duplicateClips(selection, project); });
  selectClips(copies);
}

// The order of the tests decides what goes when several things are selected, and one call removes
// one kind. The bin counts only while it is the active panel and has a selection; otherwise a
// selected transition comes before selected clips.
void Workspace::deleteSelection() {
  if (editor_->activePanel() == WorkspacePanel::bin && !editor_->binSelection().empty()) {
    requestRemoveAssets(editor_->binSelection());
  } else if (editor_->selectedTransitionClipID()) {
    removeSelectedTransition();
  } else if (!editor_->selection().empty()) {
    deleteClips(editor_->selection());
  }
}

void Workspace::deleteClips(const IDSet& clipIDsGiven) {
  const IDSet clipIDs = clipIDsGiven;  // the caller may pass the selection it changes
  // Counts the ids that still name a clip, so the step's name is true: three ids of which one is
  // stale give "Delete 2 Clips", and stale ids alone make no edit.
  const auto matching = static_cast<std::size_t>(std::ranges::count_if(
      project_.clips, [&](const Clip& clip) { return clipIDs.contains(clip.id); }));
  if (matching == 0) return;
  apply(counted(matching, "Delete", "Clip", "Clips"),
        [&](Project& project) { ClipOps::deleteClips(clipIDs, project); });
  // Drops the deleted ids and leaves other selected clips selected.
  editor_->changeSelection([&](IDSet& selection) {
    std::erase_if(selection, [&](const Uuid& id) { return clipIDs.contains(id); });
  });
}

void Workspace::requestRemoveAssets(const IDSet& assetIDs) {
  if (assetIDs.empty()) return;
  // One asset used by a clip is enough to hold back the whole set, unused ones included. Nothing
  // is removed until removeAssets is called with it.
  const bool used = std::ranges::any_of(assetIDs, [&](const Uuid& id) {
    const auto found = usage_.find(id);
    return found != usage_.end() && found->second >= 1;
  });
  if (used)
    editor_->setPendingAssetRemoval(assetIDs);
  else
    removeAssets(assetIDs);
}

void Workspace::removeAssets(const IDSet& assetIDsGiven) {
  const IDSet assetIDs = assetIDsGiven;  // may be the pending removal cleared below
  // Cleared before the early return, so the question does not stay open when the assets are
  // already gone.
  editor_->setPendingAssetRemoval(std::nullopt);
  const auto matching = static_cast<std::size_t>(std::ranges::count_if(
      assets_, [&](const MediaAsset& asset) { return assetIDs.contains(asset.id); }));
  if (matching == 0) return;
  // Clips that show a removed image go in the same step, so one undo brings both back.
  apply(counted(matching, "Remove", "Image", "Images"),
        [&](Project& project) { ClipOps::removeAssets(assetIDs, project); });
  editor_->changeBinSelection([&](IDSet& selection) {
    std::erase_if(selection, [&](const Uuid& id) { return assetIDs.contains(id); });
  });
}

// Selected clips take precedence; the cut near the playhead is used when none are selected.
void Workspace::applyDefaultTransition() {
  IDSet targets = editor_->selection();
  if (targets.empty()) {
    // The result is an index from index_, used here on project_.clips, so the two must describe
    // the same clip order.
    if (const auto at = transitionTargetAtPlayhead())
      targets.insert(project_.clips[static_cast<std::size_t>(*at)].id);
  }
  if (targets.empty()) return;
  // Copied before the edit, so both the step's name and the change use the same transition.
  const Transition transition = project_.sequence.defaultTransition;
  apply(QStringLiteral("Apply %1").arg(qtext(title(transition.kind))), [&](Project& project) {
    ClipOps::applyTransition(transition, ClipScope::clips(targets), project);
  });
}

void Workspace::applyDefaultTransitionToAllCuts() {
  const Transition transition = project_.sequence.defaultTransition;
  apply(QStringLiteral("Apply %1 to All Cuts").arg(qtext(title(transition.kind))),
        [&](Project& project) { ClipOps::applyTransition(transition, ClipScope::all(), project); });
}

void Workspace::removeSelectedTransition() {
  const auto selected = editor_->selectedTransitionClipID();
  if (!selected) return;
  apply(QStringLiteral("Remove Transition"), [&](Project& project) {
    // An empty transition is how applyTransition is told to remove one.
    ClipOps::applyTransition(std::nullopt, ClipScope::clips({*selected}), project);
  });
  editor_->setSelectedTransitionClipID(std::nullopt);
}

void Workspace::removeSelectedTransitions() {
  // A transition selected by itself is removed alone, even if clips are selected too.
  if (editor_->selectedTransitionClipID()) {
    removeSelectedTransition();
    return;
  }
  const IDSet selection = editor_->selection();
  if (selection.empty()) return;
  apply(QStringLiteral("Remove Transitions"), [&](Project& project) {
    ClipOps::applyTransition(std::nullopt, ClipScope::clips(selection), project);
  });
}

bool Workspace::canRemoveTransitions() const {
  if (editor_->selectedTransitionClipID()) return true;
  const IDSet& selection = editor_->selection();
  const std::size_t count = project_.clips.size();
  // The last clip is skipped because no cut follows it. Writing i + 1 < count, not i < count - 1,
  // keeps the unsigned count from wrapping on an empty timeline.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const Clip& clip = project_.clips[i];
    if (selection.contains(clip.id) && clip.transitionOut) return true;
  }
  return false;
}

// Finds the cut nearest the playhead and returns the index of the clip before it. Cut k is the end
// of clip k, so the candidates are the end of the clip under the playhead and the end of the one
// before. With three clips of 30 frames and the playhead at 50, clip 1 ends 10 frames away and
// clip 0 ends 20 away, so the result is 1.
std::optional<std::int64_t> Workspace::transitionTargetAtPlayhead() const {
  const std::int64_t count = index_.clipCount();
  if (count < 2) return std::nullopt;
  const std::int64_t playhead = editor_->playheadFrame();
  const std::int64_t i = index_.clipIndex(playhead).value_or(0);
  const auto distance = [&](std::int64_t k) {
    const std::int64_t end = index_.endFrame(k);
    return end > playhead ? end - playhead : playhead - end;
  };
  const bool earlierUsable = i - 1 >= 0 && i - 1 < count - 1;
  const bool laterUsable = i < count - 1;
  // The strict comparison gives a tie to the earlier cut: at 45 both cuts are 15 frames away and
  // clip 0 is chosen.
  if (laterUsable && (!earlierUsable || distance(i) < distance(i - 1))) return i;
  if (earlierUsable) return i - 1;
  return std::nullopt;
}

// A single selected clip has no order to change, so fewer than two selected means the whole
// timeline.
ClipScope Workspace::reorderScope() const {
  const IDSet& selection = editor_->selection();
  return selection.size() >= 2 ? ClipScope::clips(selection) : ClipScope::all();
}

QString Workspace::sortScopeTitle() const {
  const std::size_t selected = editor_->selection().size();
  // Must use the same limit as reorderScope, or the title would name a different set of clips from
  // the one being sorted.
  if (selected < 2) return QStringLiteral("Timeline");
  return QStringLiteral("%1 Selected Clips").arg(selected);
}

void Workspace::sortClips(SortKey key, bool ascending) {
  const ClipScope scope = reorderScope();
  apply(QStringLiteral("Sort by %1").arg(qtext(title(key))),
        [&](Project& project) { ClipOps::sortClips(key, ascending, scope, project); });
}

void Workspace::reverseClipOrder() {
  const ClipScope scope = reorderScope();
  apply(QStringLiteral("Reverse Order"),
        [&](Project& project) { ClipOps::reverseClips(scope, project); });
}

void Workspace::shuffleClips(std::optional<std::uint64_t> seed) {
  const ClipScope scope = reorderScope();
  apply(QStringLiteral("Shuffle"), [&](Project& project) {
    if (seed) {
      // A new generator starts from the seed on each call, so the same seed and clips give the
      // same order.
      SeededRandom generator{*seed};
      ClipOps::shuffleClips(scope, RandomSource(generator), project);
    } else {
      ClipOps::shuffleClips(scope, RandomSource::system(), project);
    }
  });
}

void Workspace::toggleSoundtrackMute() {
  if (!project_.soundtrack) return;
  // Read once before the edit, so the step's name and the new value cannot disagree.
  const bool muted = project_.soundtrack->muted;
  apply(muted ? QStringLiteral("Unmute Soundtrack") : QStringLiteral("Mute Soundtrack"),
        [&](Project& project) {
          if (project.soundtrack) project.soundtrack->muted = !muted;
        });
}

// Imports the file in the background, then returns to the workspace through the relay. The
// background task captures the relay and not the workspace, so it never touches the workspace
// itself. If the workspace has closed by then, the result is dropped and done is not called.
void Workspace::setSoundtrack(const std::filesystem::path& file, SoundtrackDone done) {
  background_.post([file, done = std::move(done), relay = relay_, files = &registry()]() mutable {
    auto imported = MediaImporter::importSoundtrack(file, *files);
    relay->post([imported = std::move(imported), done = std::move(done)](Workspace& workspace) {
      if (workspace.closed_) return;
      // A failed import reports its error and leaves the project as it was.
      if (!imported) {
        if (done) done(std::unexpected(imported.error()));
        return;
      }
      workspace.applyDeferred(
          QStringLiteral("Set Soundtrack"),
          [soundtrack = *imported](Project& project) { project.soundtrack = soundtrack; },
          [done] {
            if (done) done({});
          });
    });
  });
}

void Workspace::replaceProject(const Project& replacement, const QString& name) {
  cancelCoalescing();
  if (replacement != document_.project()) {
    // Kept before the replacement, because undo needs the old project. Inside an open transaction
    // no separate step is registered.
    const Project before = document_.project();
    document_.replaceProject(replacement);
    if (!document_.transaction()) document_.registerUndo(before, name);
  }
  // The view is reset even when the replacement equals the current project, though that leaves no
  // undo step.
  editor_->setSelection({});
  editor_->setBinSelection({});
  editor_->setSelectionAnchor(std::nullopt);
  editor_->setSelectedTransitionClipID(std::nullopt);
  editor_->setBinAnchor(std::nullopt);
  playback_->seek(0);
  editor_->setHasFittedTimeline(false);
  zoomToFit();
}

bool Workspace::canShowInFolder(const IDSet& assetIDs) const {
  return std::ranges::any_of(
      assetIDs, [this](const Uuid& id) { return mediaStatus(id) != MediaStatus::offline; });
}

void Workspace::showInFolder(const IDSet& assetIDs) {
  std::vector<std::filesystem::path> files;
  for (const MediaAsset& asset : assets_) {
    if (!assetIDs.contains(asset.id)) continue;
    // With an error code a path that cannot be examined counts as missing; the other overload
    // would throw.
    std::error_code error;
    if (std::filesystem::exists(asset.path, error)) files.emplace_back(asset.path);
  }
  // The warning is for when no file is left to show. If some exist, those are shown and the
  // missing ones are passed over.
  if (files.empty()) {
    showStatus(missingFileWarning, StatusMessage::Kind::warning);
    return;
  }
  showInFolderService().show(files);
}

ShowInFolder& Workspace::showInFolderService() {
  return options_.showInFolder != nullptr ? *options_.showInFolder : ShowInFolder::shared();
}

IDSet Workspace::selectedClipAssetIDs() const {
  IDSet ids;
  const IDSet& selection = editor_->selection();
  for (const Clip& clip : project_.clips)
    if (selection.contains(clip.id)) ids.insert(clip.assetID);
  return ids;
}

}  // namespace quorvale::app
