// Relinking offline photos and the watermark image. The relinker reads files (a folder search
// may walk thousands, locating one photo reads each of its siblings), so it works on a worker
// over a copy of the project; what it relinked is applied by identifier to the project as it is
// when the result comes back, so edits made meanwhile stay and removed photos stay removed.

#include <fmt/format.h>

#include <QPointer>
#include <unordered_map>

#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_media_work.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/media/access_grants.hpp"
#include "core/platform/files/simulated_sandbox.hpp"

namespace quorvale::app {

namespace fs = std::filesystem;

namespace {

// Gives none both without a watermark and for a watermark without an image, so callers can compare
// two projects with one test.
std::optional<std::string> watermarkImage(const Project& project) {
  if (!project.overlay.watermark) return std::nullopt;
  return project.overlay.watermark->imagePath;
}

std::string fileName(const fs::path& path) {
  return path.filename().string();
}

std::string filesText(std::int64_t count) {
  return count == 1 ? std::string("1 file") : fmt::format("{} files", count);
}

// What a relink changed between the copy it started from and the copy it changed, worked out
// on the worker so the GUI thread only applies it.
struct RelinkChanges {
  // Keyed by identifier rather than position, because photos may be added, removed or moved in the
  // project before the changes are applied.
  std::unordered_map<Uuid, MediaAsset> assets;
  std::optional<std::string> watermarkPath;
  std::optional<Soundtrack> soundtrack;  // the relinked file's path and length

  RelinkChanges(const Project& before, const Project& after) {
    // Pairing by position works here because the second project is a changed copy of the first.
    // The smaller count keeps the index within both lists.
    const std::size_t count = std::min(before.assets.size(), after.assets.size());
    for (std::size_t i = 0; i < count; ++i)
      if (!(before.assets[i] == after.assets[i]))
        assets.emplace(after.assets[i].id, after.assets[i]);
    // A path that differs is recorded as it is afterwards; if it is none there, nothing is
    // recorded and applyTo leaves the watermark alone.
    if (watermarkImage(before) != watermarkImage(after)) watermarkPath = watermarkImage(after);
    if (before.soundtrack && after.soundtrack && before.soundtrack != after.soundtrack)
      soundtrack = after.soundtrack;
  }

  // Walks the project as it is now and looks each photo up in the changes, not the other way
  // round, so a change whose photo has been removed finds no place and is dropped. The watermark
  // and the soundtrack are likewise changed only if they still exist.
  void applyTo(Project& project) const {
    for (std::size_t i = 0; i < project.assets.size(); ++i)
      if (const auto found = assets.find(project.assets[i].id); found != assets.end())
        project.assets.modify(i, [&](MediaAsset& asset) { asset = found->second; });
    if (watermarkPath && project.overlay.watermark)
      project.overlay.watermark->imagePath = watermarkPath;
    // Only the file changes: how the soundtrack plays may have been edited meanwhile.
    if (soundtrack && project.soundtrack) {
      project.soundtrack->path = soundtrack->path;
      project.soundtrack->durationSeconds = soundtrack->durationSeconds;
    }
  }
};

}  // namespace

// Runs relinks one at a time on the GUI thread's side. A relink occupies the queue from enqueue
// until its call to finished, so every way a relink can end in an open workspace has to make that
// call once; otherwise the waiting ones never start.
struct RelinkFlow {
  // Runs `start` now, or after the relinks before it; each ends with `finished`.
  static void enqueue(Workspace& w, std::function<void()> start) {
    WorkspaceMediaWork& media = *w.media_;
    if (media.relinking) {
      // The waiting closure has not copied the project yet. It does so when it starts, and
      // therefore works on a project that already contains what the relinks before it stored.
      media.waitingRelinks.push_back(std::move(start));
      return;
    }
    media.relinking = true;
    emit w.relinkingChanged();
    start();
  }

  static void finished(Workspace& w) {
    WorkspaceMediaWork& media = *w.media_;
    if (!media.waitingRelinks.empty()) {
      // Taken out of the queue before it runs, so that the closure may itself lead to changes of
      // the queue. The relinking flag stays set across the handover, so observers see one long
      // busy period rather than a flicker between two relinks.
      auto next = std::move(media.waitingRelinks.front());
      media.waitingRelinks.pop_front();
      next();
      return;
    }
    // Announces the end only if a relink was running, so the signal stands for a real change of
    // isRelinking.
    if (media.relinking) {
      media.relinking = false;
      emit w.relinkingChanged();
    }
  }

  static MediaWorkOptions::MakeGrant grantMaker(const Workspace& w) {
    // The function is returned by value so that the worker can hold its own copy. One supplied in
    // the options takes the place of the default.
    if (w.options_.media.makeGrant) return w.options_.media.makeGrant;
    return [](const fs::path& url) { return AccessGrant::make(url); };
  }

  // One step under `name` (none while a gesture is open: then right after it), then `after`.
  static void store(Workspace& w, const QString& name, RelinkChanges changes,
                    std::optional<AccessGrant> grant, std::function<void()> after) {
    // A change of the photos or the watermark refreshes the offline lists as the document
    // tells the workspace, with the new grant already registered; only a relink that changed
    // neither (its photos were removed meanwhile) needs a refresh of its own for the grant.
    auto changedMedia = std::make_shared<bool>(false);
    // Two closures go in: the first edits the project and the second runs once that is stored.
    // They share changedMedia through a shared pointer because the first finds out what the second
    // needs to know, and with a gesture open both outlive this call.
    w.applyDeferred(
        name,
        [changes = std::move(changes), grant = std::move(grant), changedMedia](Project& project) {
          // Copies from just before the change, taken from the current project and not from the
          // worker's copy, so the comparison tells whether anything really changed here.
          const CowList<MediaAsset> assets = project.assets;
          const std::optional<std::string> watermark = watermarkImage(project);
          const std::optional<Soundtrack> soundtrack = project.soundtrack;
          changes.applyTo(project);
          *changedMedia = !(project.assets == assets) || watermarkImage(project) != watermark ||
                          project.soundtrack != soundtrack;
          // The grant is merged even if the changes found nothing left to apply.
          if (grant) {
            const AccessGrant added[] = {*grant};
            project.grants.assign(AccessGrants::merge(project.grants.toVector(), added));
          }
        },
        [&w, changedMedia, after = std::move(after)] {
          if (!*changedMedia) w.refreshMissingAssets();
          after();
        });
  }

  // Points one file of the project (the watermark image, the soundtrack) at the located file
  // on the relink worker, then stores the change as one step under `name`; `done` hears the
  // relinker's error, or success once the step is stored.
  template <typename Error>
  static void relinkLocatedFile(Workspace& workspace, const fs::path& file, const QString& name,
                                std::expected<void, Error> (*relink)(Project&, const fs::path&,
                                                                     FileAccess&),
                                std::function<void(std::expected<void, Error>)> done) {
    // A closed workspace starts nothing, and the callback is not called.
    if (workspace.closed_) return;
    enqueue(workspace, [&workspace, file, name, relink, done = std::move(done)]() mutable {
      // Everything the worker needs is copied or taken as a pointer here, before the post. On the
      // worker the closure must not touch the workspace, whose members belong to the GUI thread;
      // it goes back only through the relay, which supplies the workspace as an argument.
      workspace.media_->relinkWorker.post([before = workspace.project_, file, name, relink,
                                           done = std::move(done),
                                           makeGrant = grantMaker(workspace),
                                           registry = &workspace.registry(),
                                           relay = workspace.relay_]() mutable {
        // The untouched copy is kept beside the changed one, because the difference between the
        // two is what gets applied.
        Project relinked = before;
        auto outcome = relink(relinked, file, *registry);
        std::optional<AccessGrant> grant;
        // A grant is made only for a file that the relinker accepted, so a refused choice leaves
        // no trace in the project.
        if (outcome) grant = makeGrant(file);
        relay->post([changes = RelinkChanges(before, relinked), outcome = std::move(outcome),
                     grant = std::move(grant), name, done = std::move(done)](Workspace& w) mutable {
          // After closing, the result is dropped whole: neither the callback nor the next waiting
          // relink runs.
          if (w.closed_) return;
          if (!outcome) {
            // The callback comes before finished, so its message appears before the next relink
            // starts. The success path below keeps the same order.
            if (done) done(std::unexpected(outcome.error()));
            finished(w);
            return;
          }
          // While a gesture is open the step and its completion wait for the end of it. The queue
          // stays occupied until then, so the next relink cannot copy a project that lacks this
          // one's changes.
          store(w, name, std::move(changes), std::move(grant), [&w, done = std::move(done)] {
            if (done) done({});
            finished(w);
          });
        });
      });
    });
  }
};

bool Workspace::isRelinking() const {
  return media_->relinking;
}

void Workspace::relinkFromLocatedFile(const Uuid& assetID, const fs::path& file, LocateDone done) {
  if (closed_) return;
  RelinkFlow::enqueue(*this, [this, assetID, file, done = std::move(done)]() mutable {
    // The identifiers of unreadable photos are copied along with the project, so both describe the
    // same moment when the relinker uses them on the worker.
    media_->relinkWorker.post([before = project_, assetID, file, done = std::move(done),
                               makeGrant = RelinkFlow::grantMaker(*this), registry = &registry(),
                               undecodable = unreadableAssetIDs_, relay = relay_]() mutable {
      Project relinked = before;
      // On success this holds how many other photos were relinked along with the chosen one, not
      // the total.
      auto others = MediaRelinker::relinkAsset(relinked, assetID, file, *registry, undecodable);
      std::optional<AccessGrant> grant;
      if (others) grant = makeGrant(file);
      relay->post([changes = RelinkChanges(before, relinked), others = std::move(others),
                   grant = std::move(grant), done = std::move(done)](Workspace& w) mutable {
        if (w.closed_) return;
        if (!others) {
          if (done) done(std::unexpected(others.error()));
          RelinkFlow::finished(w);
          return;
        }
        const std::int64_t n = *others;
        // The chosen photo is added to the count for the name: 0 others give "Relink Image", and 3
        // others give "Relink 4 Images".
        const QString name =
            n == 0 ? QStringLiteral("Relink Image") : QStringLiteral("Relink %1 Images").arg(n + 1);
        RelinkFlow::store(w, name, std::move(changes), std::move(grant),
                          [&w, n, done = std::move(done)] {
                            // The callback hears the number of others without the chosen photo,
                            // unlike the step name.
                            if (done) done(n);
                            RelinkFlow::finished(w);
                          });
      });
    });
  });
}

void Workspace::relinkBySearchingFolder(const fs::path& folder,
                                        std::function<void(const RelinkReport&)> done) {
  if (closed_) return;
  RelinkFlow::enqueue(*this, [this, folder, done = std::move(done)]() mutable {
    // Chosen on the GUI thread at the start of the relink, since it reads the options and the
    // unreadable identifiers. The default carries its own copy of those identifiers to the worker.
    MediaWorkOptions::SearchFolder search =
        options_.media.searchFolder
            ? options_.media.searchFolder
            : MediaWorkOptions::SearchFolder(
                  [undecodable = unreadableAssetIDs_](Project& project, const fs::path& where,
                                                      FileAccess& files) {
                    return MediaRelinker::relinkInFolder(project, where, files, undecodable);
                  });
    media_->relinkWorker.post([before = project_, folder, done = std::move(done),
                               search = std::move(search),
                               makeGrant = RelinkFlow::grantMaker(*this), registry = &registry(),
                               relay = relay_]() mutable {
      Project relinked = before;
      RelinkReport report = search(relinked, folder, *registry);
      std::optional<AccessGrant> grant;
      // The grant covers the searched folder rather than each file found in it, and is made only
      // if the search relinked something.
      if (report.didRelink()) grant = makeGrant(folder);
      relay->post([changes = RelinkChanges(before, relinked), report = std::move(report),
                   grant = std::move(grant), done = std::move(done)](Workspace& w) mutable {
        if (w.closed_) return;
        // Both ways out share this ending. It holds a copy of the report because the original is
        // still read below to name the step.
        const auto end = [&w, report, done = std::move(done)] {
          if (done) done(report);
          RelinkFlow::finished(w);
        };
        // Without a relinked file there is nothing to store and no step to add, so the offline
        // lists are refreshed here directly and the queue moves on at once.
        if (!report.didRelink()) {
          w.refreshMissingAssets();
          end();
          return;
        }
        const std::size_t photos = report.relinked.size();
        using Outcome = RelinkReport::Outcome;
        const bool watermark = report.watermark == Outcome::relinked;
        const bool soundtrack = report.soundtrack == Outcome::relinked;
        // Photos decide the name whenever there are any: 3 photos and the watermark give "Relink 3
        // Images". Without photos, watermark and soundtrack together give "Relink Media". The last
        // branch tests nothing itself and stands for the watermark alone, which relies on the
        // didRelink check above.
        const QString name = photos > 1    ? QStringLiteral("Relink %1 Images").arg(photos)
                             : photos == 1 ? QStringLiteral("Relink Image")
                             : watermark && soundtrack ? QStringLiteral("Relink Media")
                             : soundtrack              ? QStringLiteral("Relink Soundtrack")
                                                       : QStringLiteral("Relink Watermark Image");
        RelinkFlow::store(w, name, std::move(changes), std::move(grant), std::move(end));
      });
    });
  });
}

void Workspace::relinkWatermarkImage(const fs::path& file, WatermarkDone done) {
  // The error type of the shared template is deduced from the relinker function, so that function
  // and the callback must agree on it.
  RelinkFlow::relinkLocatedFile(*this, file, QStringLiteral("Relink Watermark Image"),
                                &MediaRelinker::relinkWatermark, std::move(done));
}

void Workspace::relinkSoundtrackFile(const fs::path& file, SoundtrackDone done) {
  RelinkFlow::relinkLocatedFile(*this, file, QStringLiteral("Relink Soundtrack"),
                                &MediaRelinker::relinkSoundtrack, std::move(done));
}

// --- Offline lists
// --------------------------------------------------------------------------------

std::vector<MediaAsset> Workspace::offlineAssets() const {
  // Keeps the order of the project's photos, which the set of missing identifiers alone would not
  // give.
  std::vector<MediaAsset> offline;
  for (const MediaAsset& asset : assets_)
    if (missingAssetIDs_.contains(asset.id)) offline.push_back(asset);
  return offline;
}

void Workspace::presentRelinkSheet() {
  // Refreshed before the sheet is shown, because files may have gone or come back since the last
  // look at the disk.
  refreshMissingAssets();
  editor_->setRelinkPresented(true);
}

// Counts clips and not photos: one offline photo used by three clips counts as 3, while
// offlineAssets lists it once.
std::int64_t Workspace::offlineClipCount() const {
  std::int64_t count = 0;
  for (const Clip& clip : project_.clips)
    if (missingAssetIDs_.contains(clip.assetID)) ++count;
  return count;
}

// --- Panels
// ---------------------------------------------------------------------------------------

QFileDialog* Workspace::presentLocatePanel(const Uuid& assetID) {
  const auto& lookup = assetsByID();
  const auto found = lookup.find(assetID);
  // An identifier the project no longer has gives no panel, so callers must be ready for null. The
  // other locate panels return null in the same way when nothing of their kind is missing.
  if (found == lookup.end()) return nullptr;
  // Copied out of the lookup, because the closures below use it after the panel and the relink are
  // done, when the photo's entry may have changed.
  const std::string name = found->second.fileName;
  const QString shown = QString::fromStdString(name);
  QFileDialog* dialog = makeFilePanel(
      WorkspaceRegistry::shared().window(this), QStringLiteral("Locate “%1”").arg(shown),
      QStringLiteral("Relink"),
      QStringLiteral("Choose the file to use for “%1”. Other offline images from the same "
                     "folder are found automatically if they sit next to it.")
          .arg(shown));
  dialog->setObjectName(QStringLiteral("locatePanel"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(imageNameFilter(QStringLiteral("Images")));
  // With an error code, is_directory answers false for a folder it cannot reach, such as one on an
  // unplugged drive, instead of throwing. The panel then keeps its own starting folder.
  std::error_code error;
  const fs::path folder = fs::path(found->second.path).parent_path();
  if (!folder.empty() && fs::is_directory(folder, error))
    dialog->setDirectory(QString::fromStdString(folder.string()));
  // Naming the workspace as the receiver makes Qt drop the connection when the workspace is
  // destroyed, so the closure cannot run with a dangling pointer.
  connect(dialog, &QFileDialog::fileSelected, this, [this, assetID, name](const QString& chosen) {
    const fs::path file = localPath(chosen);
    // Comes before the relink, because the worker may open the file as soon as the relink is
    // queued. The other panels keep this order too.
    SimulatedSandbox::process().handOver(file);
    relinkFromLocatedFile(assetID, file, [this, name, file](const auto& result) {
      if (!result) {
        showStatus(fmt::format("“{}” isn't an image Quorvale can read. Choose a JPEG, PNG, HEIC, "
                               "TIFF or RAW file.",
                               fileName(file)),
                   StatusMessage::Kind::warning);
      } else if (*result > 0) {
        showStatus(fmt::format("Relinked “{}” and {} more from the same folder", name, *result),
                   StatusMessage::Kind::info);
      } else {
        showStatus(fmt::format("Relinked “{}”", name), StatusMessage::Kind::info);
      }
    });
  });
  openFilePanel(dialog);
  return dialog;
}

QFileDialog* Workspace::presentSearchFolderPanel() {
  QFileDialog* dialog = makeFilePanel(
      WorkspaceRegistry::shared().window(this),
      QStringLiteral("Search a Folder for Offline Images"), QStringLiteral("Search"),
      QStringLiteral("Quorvale looks through this folder and its subfolders for files with the "
                     "same names as the offline images."));
  dialog->setObjectName(QStringLiteral("searchFolderPanel"));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setDirectory(foldersPanelStart());
  acceptChosenItems(dialog);
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
    const fs::path folder = localPath(chosen);
    SimulatedSandbox::process().handOver(folder);
    // The panel's start folder and the search are independent: the search uses only the folder
    // chosen, and reports back here once any resulting step is stored.
    relinkBySearchingFolder(folder, [this, folder](const RelinkReport& report) {
      if (!report.didRelink()) {
        showStatus(fmt::format("Nothing offline was found in “{}”. Try the folder the files "
                               "were moved to, or Locate… one file.",
                               fileName(folder)),
                   StatusMessage::Kind::warning);
        return;
      }
      using Outcome = RelinkReport::Outcome;
      // Photos, watermark and soundtrack are added up as files, relinked ones in d and those still
      // offline in u. Three photos and the watermark relinked with the soundtrack unresolved read
      // "Relinked 4 files; 1 still offline".
      const auto d = static_cast<std::int64_t>(report.relinked.size()) +
                     (report.watermark == Outcome::relinked ? 1 : 0) +
                     (report.soundtrack == Outcome::relinked ? 1 : 0);
      const auto u = static_cast<std::int64_t>(report.unresolved.size()) +
                     (report.watermark == Outcome::unresolved ? 1 : 0) +
                     (report.soundtrack == Outcome::unresolved ? 1 : 0);
      showStatus(u == 0 ? fmt::format("Relinked {}", filesText(d))
                        : fmt::format("Relinked {}; {} still offline", filesText(d), u),
                 StatusMessage::Kind::info);
    });
  });
  openFilePanel(dialog);
  return dialog;
}

QFileDialog* Workspace::presentSoundtrackLocatePanel() {
  // Checked before the path is read below; with no missing soundtrack there is no name to show and
  // nothing to locate.
  if (!missingSoundtrackPath_) return nullptr;
  const QString shown = QString::fromStdString(fileName(*missingSoundtrackPath_));
  QFileDialog* dialog = makeFilePanel(
      WorkspaceRegistry::shared().window(this), QStringLiteral("Locate “%1”").arg(shown),
      QStringLiteral("Relink"), QStringLiteral("Choose the audio file to use as the soundtrack."));
  dialog->setObjectName(QStringLiteral("soundtrackLocatePanel"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(audioNameFilter());
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
    const fs::path file = localPath(chosen);
    SimulatedSandbox::process().handOver(file);
    relinkSoundtrackFile(file, [this](const auto& result) {
      if (!result) {
        // The text depends on the error the relinker returned, whereas the image panels use one
        // fixed sentence for every failure.
        showStatus(MediaImporter::message(result.error()), StatusMessage::Kind::warning);
      } else {
        showStatus("Relinked the soundtrack", StatusMessage::Kind::info);
      }
    });
  });
  openFilePanel(dialog);
  return dialog;
}

QFileDialog* Workspace::presentWatermarkLocatePanel() {
  if (!missingWatermarkPath_) return nullptr;
  // Only the last part of the missing path is shown, which still works when its folder no longer
  // exists, because taking the name doesn't touch the disk.
  const QString shown = QString::fromStdString(fileName(*missingWatermarkPath_));
  QFileDialog* dialog = makeFilePanel(
      WorkspaceRegistry::shared().window(this), QStringLiteral("Locate “%1”").arg(shown),
      QStringLiteral("Relink"), QStringLiteral("Choose the image to use as the watermark."));
  dialog->setObjectName(QStringLiteral("watermarkLocatePanel"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(imageNameFilter(QStringLiteral("Images")));
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
    const fs::path file = localPath(chosen);
    SimulatedSandbox::process().handOver(file);
    // The file is captured by value for the warning, since the result arrives after this handler
    // has returned.
    relinkWatermarkImage(file, [this, file](const auto& result) {
      if (!result) {
        showStatus(fmt::format("“{}” isn't an image Quorvale can read. Choose a PNG, JPEG, HEIC "
                               "or TIFF.",
                               fileName(file)),
                   StatusMessage::Kind::warning);
      } else {
        showStatus("Relinked the watermark image", StatusMessage::Kind::info);
      }
    });
  });
  openFilePanel(dialog);
  return dialog;
}

}  // namespace quorvale::app
