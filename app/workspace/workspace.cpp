/*
 * Routes one window's edits to the document and keeps the window's own copies of the project in
 * step with it. An edit goes to `document_`, whose observer calls `documentDidChange`; that
 * refreshes the copies, raises `revision_` and loads the playback engine, so edit methods leave
 * `project_` alone. Background jobs capture values and the relay instead of the workspace, and
 * post back to handlers that check `closed_`. File checks and failed decodes meet in
 * `storeMissingAssets`, which updates the offline sets and has stale pictures purged before the
 * monitor redraws.
 */
#include "app/workspace/workspace.hpp"

#include <QWidget>
#include <map>
#include <unordered_set>
#include <utility>

#include "app/exporting/export_notifier.hpp"
#include "app/work/observation.hpp"
#include "app/workspace/workspace_media_work.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_relinker.hpp"
#include "core/media/metadata_reader.hpp"
#include "core/media/waveform_generator.hpp"
#include "core/model/background.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::app {

namespace {

// Lets `documentDidChange` compare soundtracks by file: adding, removing or swapping one gives a
// different value, while a change to how it plays does not.
std::optional<std::string> soundtrackPath(const Project& project) {
  if (!project.soundtrack) return std::nullopt;
  return project.soundtrack->path;
}

std::optional<std::string> watermarkImagePath(const Project& project) {
  if (!project.overlay.watermark) return std::nullopt;
  return project.overlay.watermark->imagePath;
}

}  // namespace

// The order matters: the copies are filled before the observer is registered, and playback, file
// checks and waveform come last because they read those copies and use the engine.
Workspace::Workspace(QuorvaleDocument& document, Preferences& preferences,
                     ThumbnailStore& thumbnails, std::shared_ptr<FrameRenderer> renderer,
                     WorkspaceOptions options, QObject* parent)
    : QObject(parent),
      document_(document),
      preferences_(preferences),
      thumbnails_(thumbnails),
      renderer_(std::move(renderer)),
      options_(options),
      editor_(std::make_unique<EditorState>()),
      exportSession_(std::make_unique<ExportSession>()) {
  media_ = std::make_unique<WorkspaceMediaWork>();
  // What the monitor fails to decode is unreadable for every view, as a failed thumbnail is.
  if (renderer_)
    renderer_->setLoadFailureHandler([relay = relay_](const std::string& path) {
      // The handler holds the relay rather than `this`, because the renderer is shared and can
      // outlive the workspace.
      relay->post([path](Workspace& w) { w.noteUndecodable(path); });
    });
  // The engine keeps working on `*editor_`, so `editor_` is built first; being declared earlier,
  // it is also destroyed later.
  playback_ =
      std::make_unique<PlaybackEngine>(*editor_, preferences_, renderer_, options_.playback);

  const Project& current = document_.project();
  project_ = current;
  assets_ = current.assets;
  index_ = TimelineIndex(current.clips);
  timeline_ = {index_.clipCount(), index_.totalFrames()};
  sequence_ = current.sequence;
  usage_ = current.clipCountsByAsset();

  // The observer gets a guarded pointer as well as a token: `close` removes it by the token, and
  // the pointer covers a call that arrives once the workspace is gone.
  observerToken_ = document_.addObserver(
      [self = QPointer<Workspace>(this)](const Project& old, const Project& now) {
        if (self) self->documentDidChange(old, now);
      });
  // Background results held during a gesture wait for its end, also when the gesture's
  // transaction is closed on the document directly.
  connect(&document_, &QuorvaleDocument::transactionChanged, this, [this] {
    // The flush waits for the next turn of the event loop, so no edit starts inside the document's
    // own signal. When `endTransaction` has already flushed, the timer finds the queue empty.
    if (!document_.transaction() && !deferred_.empty())
      QTimer::singleShot(0, this, [this] { flushDeferred(); });
  });

  exportSession_->onFinished = [self = QPointer<Workspace>(this)](const ExportResult& result) {
    if (self) ExportNotifier::shared().notify(finishedExportNotice(result), self->window());
  };
  exportSession_->onFailed = [self = QPointer<Workspace>(this)](const QString& message) {
    if (self)
      ExportNotifier::shared().notify(failedExportNotice(self->documentName(), message),
                                      self->window());
  };

  messageTimer_.setSingleShot(true);

  // The store serves other windows too, so paths foreign to this project can arrive here;
  // `applyNotedUndecodable` passes over them.
  connect(&thumbnails_, &ThumbnailStore::loadFailed, this, &Workspace::noteUndecodable);

  // Loading comes before the file check, which may hand the engine offline photos or ask it for a
  // frame.
  playback_->load(project_);
  refreshMissingAssets();
  reloadWaveform();
}

// The relay closes first, so that results still under way cannot reach an object being destroyed.
// `close` then does the rest, or returns early if the window was closed before.
Workspace::~Workspace() {
  relay_->close();
  close();
}

void Workspace::setWindow(QWidget* window) {
  window_ = window;
}
QWidget* Workspace::window() const {
  return window_;
}

void Workspace::setUndoStack(QUndoStack* stack) {
  undoStack_ = stack;
  document_.setUndoStack(stack);
}

QString Workspace::documentName() const {
  if (const auto& file = document_.fileURL()) return QString::fromStdString(file->stem().string());
  // An unsaved document goes by its window's name ("Untitled 2"): the title without the
  // modified marker and the application's name after the dash.
  if (const QWidget* window = WorkspaceRegistry::shared().window(this)) {
    // For example, "Untitled 2[*] — Quorvale" loses the marker, then the suffix, and gives
    // "Untitled 2". Removing the marker first lets the suffix match even when the marker stands at
    // the very end.
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    const QString suffix = QStringLiteral(" \u2014 Quorvale");
    if (title.endsWith(suffix)) title.chop(suffix.size());
    title = title.trimmed();
    if (!title.isEmpty()) return title;
  }
  return QStringLiteral("Untitled");
}

FileAccess& Workspace::registry() const {
  return options_.registry != nullptr ? *options_.registry : FileAccess::shared();
}

std::vector<Uuid> Workspace::clipIDs() const {
  std::vector<Uuid> ids;
  ids.reserve(project_.clips.size());
  for (const Clip& clip : project_.clips) ids.push_back(clip.id);
  return ids;
}

// The map is built on demand and rebuilt when `assets_` differs from the list it was made from. A
// rebuild clears it, so a reference into it must not be kept across project changes. With
// duplicate ids the first asset wins.
const std::unordered_map<Uuid, MediaAsset>& Workspace::assetsByID() {
  if (!lookupAssets_ || !(*lookupAssets_ == assets_)) {
    lookupMap_.clear();
    lookupMap_.reserve(assets_.size());
    for (const MediaAsset& asset : assets_) lookupMap_.try_emplace(asset.id, asset);
    lookupAssets_ = assets_;
  }
  return lookupMap_;
}

std::optional<MediaAsset> Workspace::asset(std::int64_t clipIndex) {
  // The index is checked while still signed, since a negative one would turn huge in the cast.
  // With three clips, 0 to 2 pass, and -1 and 3 give nothing.
  if (clipIndex < 0 || clipIndex >= static_cast<std::int64_t>(project_.clips.size()))
    return std::nullopt;
  const auto& map = assetsByID();
  const auto found = map.find(project_.clips[static_cast<std::size_t>(clipIndex)].assetID);
  if (found == map.end()) return std::nullopt;
  // Returned as a copy, so it stays valid when the lookup map is rebuilt.
  return found->second;
}

// --- The edit path ----------------------------------------------------------------------------

bool Workspace::apply(const QString& name, const Mutation& mutation) {
  // Any typed edit ends here even if this mutation changes nothing, so the next keystroke starts a
  // new undo step.
  cancelCoalescing();
  return document_.edit(name, mutation);
}

void Workspace::applyDeferred(const QString& name, Mutation mutation, std::function<void()> after) {
  // After closing, the result is dropped and `after` does not run.
  if (closed_) return;
  // The queue must be empty too: a result arriving between the end of a transaction and the flush
  // would otherwise overtake those already waiting.
  if (!document_.transaction() && deferred_.empty()) {
    apply(name, mutation);
    if (after) after();
    return;
  }
  deferred_.push_back({name, std::move(mutation), std::move(after)});
  if (!document_.transaction()) flushDeferred();
}

void Workspace::flushDeferred() {
  // Each result is a step of its own; one that opens a transaction (none does today) holds
  // the rest back again.
  while (!deferred_.empty() && !document_.transaction() && !closed_) {
    // The entry leaves the queue before it runs, because its mutation or `after` may come back
    // into this queue, and a nested flush would apply the same entry twice. The loop conditions
    // are tested again each time, since `after` may also close the workspace.
    Deferred next = std::move(deferred_.front());
    deferred_.pop_front();
    apply(next.name, next.mutation);
    if (next.after) next.after();
  }
}

void Workspace::beginTransaction(const QString& name) {
  cancelCoalescing();
  // An open transaction is ended, not nested, and the held results go in between the two gestures,
  // before the new one can hold them back.
  if (document_.transaction()) {
    document_.endTransaction();
    flushDeferred();
  }
  document_.beginTransaction(name);
}

void Workspace::endTransaction() {
  document_.endTransaction();
  flushDeferred();
}

void Workspace::applyCoalesced(const QString& key, const QString& name,
                               std::chrono::milliseconds delay, const Mutation& mutation) {
  // An equal revision means that nothing has changed the project since the last keystroke. If that
  // keystroke left revision 8 and an undo then makes it 9, the next one starts a new step. A
  // different save count also splits the step, so typing after a save is not folded into what was
  // saved.
  const bool merge = coalescing_ && coalescing_->key == key && coalescing_->revision == revision_ &&
                     coalescing_->saveCount == document_.saveCount() && !document_.transaction();
  if (merge) {
    coalescing_->closer->stop();
    storeMerged(mutation);
  } else {
    cancelCoalescing();
    // An edit that changed nothing made no undo step, so there is nothing for later keystrokes to
    // merge into and no record is opened.
    if (!document_.edit(name, mutation)) return;
  }
  // Runs after the edit, so the record holds the revision the edit produced; recorded earlier, it
  // would not match at the next keystroke.
  startCloser(key, delay);
}

void Workspace::storeMerged(const Mutation& mutation) {
  // The mutation works on a copy of the project as merged so far, and an unchanged copy is not
  // stored, which spares the observers a notification.
  Project copy = document_.project();
  mutation(copy);
  if (copy != document_.project()) document_.replaceProject(std::move(copy));
}

// The delay counts anew from each keystroke. With the 800 ms typing delay, keystrokes at 0, 500
// and 1000 ms share one step, which closes at 1800 ms.
void Workspace::startCloser(const QString& key, std::chrono::milliseconds delay) {
  auto closer = std::make_unique<QTimer>();
  closer->setSingleShot(true);
  closer->setInterval(delay);
  connect(closer.get(), &QTimer::timeout, this, [this, key] {
    if (coalescing_ && coalescing_->key == key) coalescing_.reset();
  });
  closer->start();
  // The old closer (stopped or fired) goes with the old record.
  coalescing_ = Coalescing{key, revision_, document_.saveCount(), std::move(closer)};
}

void Workspace::applyCoalesced(const QString& key, const QString& name,
                               std::chrono::milliseconds delay, const IDSet& clipIDs,
                               const ClipMutation& mutation) {
  // Capturing by reference works because the mutation runs before the call returns; the record
  // keeps the key and not the mutation.
  applyCoalesced(key, name, delay, [&](Project& project) {
    ClipOps::updateClips(ClipScope::clips(clipIDs), project, mutation);
  });
}

void Workspace::applyCoalescedOverlay(const QString& key, const QString& name,
                                      std::chrono::milliseconds delay,
                                      const OverlayMutation& mutation) {
  applyCoalesced(key, name, delay, [&](Project& project) { mutation(project.overlay); });
}

void Workspace::applyCoalescedBackground(const QString& key, const QString& name,
                                         std::chrono::milliseconds delay, double red, double green,
                                         double blue, double alpha) {
  applyCoalesced(key, name, delay, [&](Project& project) {
    project.sequence.background = Background::color(RGBA(red, green, blue, alpha));
  });
}

void Workspace::cancelCoalescing() {
  // Stopping the closer is enough: a closer that already fired found nothing to clear.
  coalescing_.reset();
}

Uuid Workspace::showLastingStatus(std::string text) {
  StatusMessage message{std::move(text), StatusMessage::Kind::info};
  const Uuid id = message.id;
  // Drops the timeout of an earlier message together with its timer, so it cannot fire while this
  // one is shown.
  messageTimer_.disconnect(this);
  messageTimer_.stop();
  editor_->setStatusMessage(std::move(message));
  return id;
}

void Workspace::endLastingStatus(const Uuid& id) {
  const auto& shown = editor_->statusMessage();
  // The id is compared because another message may have replaced this one meanwhile, and that one
  // must stay.
  if (shown && shown->id == id) editor_->setStatusMessage(std::nullopt);
}

void Workspace::showStatus(std::string text, StatusMessage::Kind kind, bool lasting) {
  StatusMessage message{std::move(text), kind};
  message.lasting = lasting;
  const Uuid id = message.id;
  editor_->setStatusMessage(std::move(message));
  // Every timed message connects its own handler with its own id, so the previous connection is
  // removed first; otherwise they would pile up on the one timer.
  messageTimer_.disconnect(this);
  messageTimer_.stop();
  if (lasting) return;
  connect(&messageTimer_, &QTimer::timeout, this, [this, id] {
    const auto& shown = editor_->statusMessage();
    if (shown && shown->id == id) editor_->setStatusMessage(std::nullopt);
  });
  messageTimer_.start(options_.statusDuration);
}

void Workspace::close() {
  cancelCoalescing();
  if (closed_) return;
  // Set before the steps below, so that handlers they trigger see a closed workspace, and so that
  // the loop skips this one and does not keep its photos' thumbnails.
  closed_ = true;
  // The thumbnails are the process's: those of photos no other open window shows go now.
  std::unordered_set<std::string> shown;
  for (QObject* object : WorkspaceRegistry::shared().allWorkspaces()) {
    const auto* other = qobject_cast<const Workspace*>(object);
    if (other == nullptr || other->closed_) continue;
    for (const MediaAsset& asset : other->assets_) shown.insert(asset.path);
  }
  thumbnails_.keepOnly(shown);
  if (exportSession_->isBusy()) exportSession_->cancel();
  playback_->stop();
  // Held results are discarded without running their `after`.
  deferred_.clear();
  closeMediaWork();
  // What runs stops where it can; the queues join when the workspace goes.
  background_.cancel();
  waveformWork_.cancel();
  cancelSoundtrackReads();
  waveformLoading_ = false;
  // Waiters are released though no waveform came, since no load will end for them now. Taking the
  // list out first lets a waiter call `waitForWaveform` again without touching the list being
  // walked; with the loading flag already down, it is answered at once.
  for (auto& waiter : std::exchange(waveformWaiters_, {})) waiter();
  if (observerToken_) {
    document_.removeObserver(*observerToken_);
    observerToken_.reset();
  }
}

// --- Derived state -----------------------------------------------------------------------------

void Workspace::documentDidChange(const Project& old, const Project& now) {
  // Comes first because `refreshMissingAssets` and `reloadWaveform` below read `project_`, not
  // `now`.
  setIfChanged(project_, now, this, &Workspace::projectChanged);
  ++revision_;
  emit revisionChanged();

  // The watermark's image counts as well, because the same file check looks after it.
  if (!(old.assets == now.assets) || watermarkImagePath(old) != watermarkImagePath(now)) {
    setIfChanged(assets_, now.assets, this, &Workspace::assetsChanged);
    refreshMissingAssets();
    IDSet present;
    present.reserve(now.assets.size());
    for (const MediaAsset& asset : now.assets) present.insert(asset.id);
    // Removed photos leave the bin selection, so later commands don't act on ids the project no
    // longer has.
    editor_->changeBinSelection([&](IDSet& selection) {
      std::erase_if(selection, [&](const Uuid& id) { return !present.contains(id); });
    });
  }

  if (!(old.clips == now.clips)) {
    index_ = TimelineIndex(now.clips);
    emit indexChanged();
    setIfChanged(timeline_, TimelineSummary{index_.clipCount(), index_.totalFrames()}, this,
                 &Workspace::timelineChanged);
    setIfChanged(usage_, now.clipCountsByAsset(), this, &Workspace::usageChanged);

    IDSet clips;
    clips.reserve(now.clips.size());
    for (const Clip& clip : now.clips) clips.insert(clip.id);
    editor_->changeSelection([&](IDSet& selection) {
      std::erase_if(selection, [&](const Uuid& id) { return !clips.contains(id); });
    });
    if (const auto& anchor = editor_->selectionAnchor(); anchor && !clips.contains(*anchor))
      editor_->setSelectionAnchor(std::nullopt);
    if (const auto& selected = editor_->selectedTransitionClipID()) {
      const auto position = now.clipIndex(*selected);
      // A transition needs a following clip. Of three clips, the one at position 1 can keep its
      // selected transition (2 < 3), while the one at position 2 cannot (3 < 3 fails).
      const bool keeps = position && *position + 1 < now.clips.size() &&
                         now.clips[*position].transitionOut.has_value();
      if (!keeps) editor_->setSelectedTransitionClipID(std::nullopt);
    }
  }

  if (!(old.sequence == now.sequence))
    setIfChanged(sequence_, now.sequence, this, &Workspace::sequenceChanged);

  if (const auto& offer = editor_->matchSuggestion()) {
    // The offer was made against a certain canvas size; once the sequence has another size, or no
    // photos are left, it no longer applies.
    const bool stale = now.assets.empty() || offer->currentCanvas.width != now.sequence.width ||
                       offer->currentCanvas.height != now.sequence.height;
    if (stale) editor_->setMatchSuggestion(std::nullopt);
  }

  if (soundtrackPath(old) != soundtrackPath(now)) {
    reloadWaveform();
    refreshMissingAssets();
  }

  // A new rate needs the playhead read before the load and moved after it, so that branch does its
  // own loading.
  if (!(old.sequence.frameRate == now.sequence.frameRate))
    keepPlayheadAcrossRates(old, now);
  else
    playback_->load(now);
}

void Workspace::keepPlayheadAcrossRates(const Project& old, const Project& now) {
  const FrameRate from = old.sequence.frameRate, to = now.sequence.frameRate;
  // Read before the load, which clamps the playhead to the new length.
  const std::int64_t playhead = editor_->playheadFrame();
  playback_->load(now);
  std::int64_t target = playhead;
  // Going straight back restores the stored frame instead of converting again, which could drift
  // by rounding: frame 101 at 30 fps is 80.8 frames at 24. It holds only while the playhead still
  // stands where the last crossing put it.
  if (rateCrossing_ && rateCrossing_->from == to && rateCrossing_->to == from &&
      rateCrossing_->reached == playhead) {
    target = rateCrossing_->left;
  } else {
    // Clips that kept their frame counts show the same picture at the same frame; clips
    // retimed to keep their durations show it at the same time.
    const bool sameCounts =
        std::ranges::equal(old.clips, now.clips, {}, &Clip::durationFrames, &Clip::durationFrames);
    // With retimed clips, frame 100 at 24 fps becomes 125 at 30, the same moment. A differing
    // number of clips also counts as retimed.
    if (!sameCounts) target = from.convertFrames(playhead, to);
  }
  seek(target);
  // The frame reached is read back after the seek, so the next crossing compares with where the
  // playhead really stands.
  rateCrossing_ = RateCrossing{from, to, playhead, editor_->playheadFrame()};
}

MediaStatus Workspace::mediaStatus(const Uuid& assetID) const {
  // Unreadable photos are in the missing set too, so this one test settles availability and the
  // second set just tells the reason.
  if (!missingAssetIDs_.contains(assetID)) return MediaStatus::available;
  return unreadableAssetIDs_.contains(assetID) ? MediaStatus::unreadable : MediaStatus::offline;
}

void Workspace::refreshMissingAssets() {
  FileAccess& files = registry();
  IDSet missing = MediaRelinker::offlineAssetIDs(project_, files);
  const std::optional<std::string> offlineWatermark =
      MediaRelinker::offlineWatermarkPath(project_, files);
  if (std::optional<std::string> offlineSoundtrack =
          MediaRelinker::offlineSoundtrackPath(project_, files);
      offlineSoundtrack != missingSoundtrackPath_) {
    missingSoundtrackPath_ = std::move(offlineSoundtrack);
    emit missingSoundtrackPathChanged();
  }
  std::set<std::string> changed;

  // A file that didn't decode keeps its answer, unread, until it is another version of the
  // file; then it is tried again. Only these few files are looked at.
  std::erase_if(undecodable_, [](const auto& entry) {
    return fileStampOf(entry.first) != std::optional<FileStamp>(entry.second);
  });
  IDSet unreadable;
  std::set<std::string> unreported;
  std::set<std::string> rewritten;
  for (const MediaAsset& asset : project_.assets) {
    // Offline photos keep their last stamp, so one that returns as a different version is still
    // recognised as rewritten.
    if (missing.contains(asset.id)) continue;
    // A photo written anew under its name (another file, size or modification time than when
    // last looked at here) is another picture. Looked at here, with the offline check, never
    // while drawing.
    if (const std::optional<FileStamp> stamp = fileStampOf(asset.path)) {
      // The first look at a path just records its stamp; a later, different stamp marks the file
      // as rewritten.
      const auto [known, fresh] = photoStamps_.try_emplace(asset.path, *stamp);
      if (!fresh && known->second != *stamp) {
        known->second = *stamp;
        rewritten.insert(asset.path);
      }
    }
    if (undecodable_.contains(asset.path)) {
      unreadable.insert(asset.id);
      missing.insert(asset.id);
    } else if (thumbnails_.hasFailed({asset.path, ThumbnailStore::Size::small}) ||
               thumbnails_.hasFailed({asset.path, ThumbnailStore::Size::large})) {
      // A failure the store kept from before this window heard of it (another window's, or a
      // file that was away then): loading it again reports it afresh.
      unreported.insert(asset.path);
    }
  }
  // The fresh failure comes back through `loadFailed` to `noteUndecodable`, which then marks the
  // photo unreadable.
  if (!unreported.empty()) thumbnails_.invalidate(unreported);
  if (!rewritten.empty()) {
    thumbnails_.invalidate(rewritten);
    changed.insert(rewritten.begin(), rewritten.end());
    rereadPhotoFacts(rewritten);
  }

  if (offlineWatermark && offlineWatermark != missingWatermarkPath_) {
    changed.insert(*offlineWatermark);
    missingWatermarkPath_ = offlineWatermark;
    emit missingWatermarkPathChanged();
  } else if (!offlineWatermark && missingWatermarkPath_) {
    playback_->requestFrame(editor_->playheadFrame(), true);
    missingWatermarkPath_.reset();
    emit missingWatermarkPathChanged();
  }

  storeMissingAssets(std::move(missing), std::move(unreadable), std::move(changed));
}

// The files are read on a worker, and the facts are keyed by path, so photos sharing a file are
// all updated. When no file could be read, no edit is made.
void Workspace::rereadPhotoFacts(const std::set<std::string>& paths) {
  background_.post([paths, registry = &registry(), relay = relay_] {
    std::map<std::string, ImageMetadata> read;
    for (const std::string& path : paths)
      if (auto metadata = MetadataReader::read(path, *registry)) read.emplace(path, *metadata);
    if (read.empty()) return;
    relay->post([read = std::move(read)](Workspace& w) {
      if (w.closed_) return;
      w.applyDeferred(QStringLiteral("Update Changed Photos"), [&read](Project& project) {
        for (std::size_t i = 0; i < project.assets.size(); ++i) {
          const auto found = read.find(project.assets[i].path);
          if (found == read.end()) continue;
          project.assets.modify(i, [&](MediaAsset& asset) {
            asset.pixelWidth = found->second.pixelWidth;
            asset.pixelHeight = found->second.pixelHeight;
            asset.fileSize = found->second.fileSize;
            asset.dateTaken = found->second.dateTaken;
            asset.dateModified = found->second.dateModified;
          });
        }
      });
    });
  });
}

void Workspace::noteUndecodable(const std::string& path) {
  if (closed_) return;
  // Failures come in bursts (a bin of broken files); they are applied together.
  if (notedUndecodable_.empty()) QTimer::singleShot(0, this, [this] { applyNotedUndecodable(); });
  // Inserted after the test above: an empty set means that no timer is pending, so one burst
  // schedules one pass.
  notedUndecodable_.insert(path);
}

void Workspace::applyNotedUndecodable() {
  // Emptied before the work, so a failure noted from here on schedules a pass of its own.
  const std::set<std::string> noted = std::exchange(notedUndecodable_, {});
  if (closed_) return;
  FileAccess& files = registry();
  IDSet missing = missingAssetIDs_;
  IDSet unreadable = unreadableAssetIDs_;
  std::unordered_map<std::string, bool> readable;
  for (const MediaAsset& asset : project_.assets) {
    if (!noted.contains(asset.path) || missing.contains(asset.id)) continue;
    // Photos sharing a file get one check and the same answer. A file that is in place and
    // readable puts them in both sets, as unreadable; one that is gone puts them in `missing`
    // alone, as offline.
    auto [known, fresh] = readable.try_emplace(asset.path, false);
    if (fresh) {
      // A file that can't be read at all is offline, as the next check would find it.
      const std::optional<FileStamp> stamp = fileStampOf(asset.path);
      known->second = stamp && files.canRead(asset.path);
      // The failing version's stamp is kept, so `refreshMissingAssets` can tell when the file has
      // changed and deserves another try.
      if (known->second) undecodable_.insert_or_assign(asset.path, *stamp);
    }
    missing.insert(asset.id);
    if (known->second) unreadable.insert(asset.id);
  }
  storeMissingAssets(std::move(missing), std::move(unreadable), {});
}

void Workspace::storeMissingAssets(IDSet missing, IDSet unreadable, std::set<std::string> changed) {
  if (missing != missingAssetIDs_ || unreadable != unreadableAssetIDs_) {
    std::set<std::string> returned;
    for (const MediaAsset& asset : project_.assets) {
      const bool wasMissing = missingAssetIDs_.contains(asset.id);
      const bool isMissing = missing.contains(asset.id);
      if (isMissing && !wasMissing) changed.insert(asset.path);
      if (wasMissing && !isMissing) returned.insert(asset.path);
    }
    // The sets are stored before the engine and the signal's listeners hear of the change, so
    // whoever reads the accessors in response sees the new state.
    missingAssetIDs_ = std::move(missing);
    unreadableAssetIDs_ = std::move(unreadable);
    // A changed set redraws the monitor, a photo that came back included.
    playback_->setUnshownAssets(missingAssetIDs_, unreadableAssetIDs_);
    emit missingAssetIDsChanged();
    if (!returned.empty()) thumbnails_.invalidate(returned);
    countDamagedImports();
  }
  // Outside the comparison above, because a rewritten photo or a watermark gone offline needs its
  // decoded images dropped even when both sets stayed the same.
  if (!changed.empty()) purgeCachedImages(changed);
}

void Workspace::purgeCachedImages(const std::set<std::string>& paths) {
  std::shared_ptr<ImageCache> cache;
  if (renderer_ && renderer_->loader()) cache = renderer_->loader()->cache();
  // Posted even without a cache, so the redraw and `cachePurged` still follow. The job shares
  // ownership of the cache, which may outlast the window.
  background_.post([cache, paths, relay = relay_] {
    if (cache)
      for (const std::string& path : paths) cache->removeImages(path);
    // Sent after the removal, so the redraw cannot pick up an image that was about to be dropped.
    relay->post([](Workspace& workspace) { workspace.purgeFinished(); });
  });
}

void Workspace::purgeFinished() {
  if (closed_) return;
  playback_->requestFrame(editor_->playheadFrame(), true);
  emit cachePurged();
}

void Workspace::reloadWaveform() {
  std::optional<std::string> path = soundtrackPath(project_);
  // The same path keeps its waveform or its load in flight, so repeated calls don't restart the
  // reading.
  if (path == waveformPath_) return;
  waveformPath_ = path;
  setIfChanged(waveform_, std::optional<Waveform>{}, this, &Workspace::waveformChanged);
  // Tells loads of the same path apart. After switching from A to B and back to A, a late result
  // of the first load matches the path but carries generation 1 against the current 3, and is
  // ignored.
  ++waveformGeneration_;
  waveformWork_.cancel();
  waveformLoading_ = false;
  if (closed_ || !path || !registry().canRead(*path)) {
    // Nothing will be loaded, so the waiters are let go here. When another load does start, they
    // stay and wait for that one.
    for (auto& waiter : std::exchange(waveformWaiters_, {})) waiter();
    return;
  }
  waveformLoading_ = true;
  waveformWork_.post([path = *path, generation = waveformGeneration_, relay = relay_,
                      files = &registry()](std::stop_token stop) {
    auto generated = WaveformGenerator::generate(path, 100, stop, *files);
    std::optional<Waveform> result;
    // A failed or cancelled reading leaves the result empty and is still posted, so that a current
    // load ends and its waiters are called.
    if (generated) result = std::move(*generated);
    relay->post([path, generation, result = std::move(result)](Workspace& workspace) {
      workspace.waveformFinished(path, generation, result);
    });
  });
}

void Workspace::waveformFinished(const std::string& path, std::uint64_t generation,
                                 std::optional<Waveform> result) {
  if (closed_ || generation != waveformGeneration_ || waveformPath_ != path) return;
  // Cleared before the waiters run, so that one asking again is answered at once instead of
  // queueing for a load that has ended.
  waveformLoading_ = false;
  setIfChanged(waveform_, std::move(result), this, &Workspace::waveformChanged);
  for (auto& waiter : std::exchange(waveformWaiters_, {})) waiter();
}

// `done` learns that the loading ended, not that it succeeded: it also runs after a failure, an
// unreadable file or the closing of the window, so callers must check `waveform()`.
void Workspace::waitForWaveform(std::function<void()> done) {
  if (!waveformLoading_) {
    done();
    return;
  }
  waveformWaiters_.push_back(std::move(done));
}

}  // namespace quorvale::app
