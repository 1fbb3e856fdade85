// Import: photos and folders come in one import after another; the importer reads metadata and
// the grants are made on a worker, and each import's assets, clips and grants are applied as
// one undo step through the edit path (held back while a gesture is open).

#include <fmt/format.h>

#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <unordered_map>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_media_work.hpp"
#include "core/base/canonical_path.hpp"
#include "core/base/natural_order.hpp"
#include "core/media/access_grants.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::app {

namespace fs = std::filesystem;

namespace {

// An asset of the project that a timeline drop names again, with its resolved path.
struct ExistingAsset {
  Uuid id;
  std::string resolvedPath;
};

// What the worker found for one import.
struct Found {
  ImportResult result;
  std::vector<AccessGrant> grants;
  std::vector<ExistingAsset> existing;  // only for a drop on the timeline
  std::int64_t needingPermission = 0;   // failed reads of files that exist but may not be read

  // The bin as the import started, and with the new photos added: while the project's bin is
  // still the first when the import is applied, the second is the result of adding them, and
  // `clipOrder` the order of the clips, so the GUI thread neither resolves a path nor sorts.
  CowList<MediaAsset> binBefore;
  CowList<MediaAsset> binAfter;
  std::vector<Uuid> clipOrder;
};

// What applying the import did, filled in by the mutation.
struct Applied {
  bool hadAssets = false;
  std::vector<MediaAsset> added;
  std::vector<Uuid> inserted;
};

QString countedName(std::size_t count, const char* one, const char* many) {
  if (count == 1) return QString::fromLatin1(one);
  return QString::fromLatin1(many).arg(count);
}

std::string addedClipsText(std::size_t count) {
  return count == 1 ? std::string("Added 1 clip") : fmt::format("Added {} clips", count);
}

std::string readableAgainText(std::int64_t count) {
  return count == 1 ? std::string("1 image is readable again")
                    : fmt::format("{} images are readable again", std::max<std::int64_t>(count, 0));
}

// The importer reports every photo it has read, from several threads. The window needs far
// fewer updates, and each report that reaches the relay may wake the GUI thread while the
// other readers wait for the importer's progress lock: so the first report, then at most one
// every 1/15 second (as the exporters report), and the last one always pass.
class ProgressPacing {
 public:
  bool passes(std::int64_t completed, std::int64_t total) {
    using namespace std::chrono;
    const std::int64_t now =
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    if (completed >= total) {
      last_.store(now);
      return true;
    }
    std::int64_t previous = last_.load();
    if (previous != never && now - previous <= interval) return false;
    // Of two readers past the interval at once, one reports.
    return last_.compare_exchange_strong(previous, now);
  }

 private:
  static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t interval = 66'666'666;  // nanoseconds
  std::atomic<std::int64_t> last_{never};
};

// The new photos' and the drop's other assets' ids in natural order of their resolved paths.
std::vector<Uuid> clipOrder(const std::vector<MediaAsset>& added,
                            const std::vector<ExistingAsset>& existing) {
  std::vector<std::pair<std::string_view, Uuid>> forClips;
  forClips.reserve(added.size() + existing.size());
  for (const MediaAsset& asset : added) forClips.emplace_back(asset.path, asset.id);
  for (const ExistingAsset& asset : existing) forClips.emplace_back(asset.resolvedPath, asset.id);
  const auto less = [](const auto& a, const auto& b) { return naturalLess(a.first, b.first); };
  // The importer hands its photos over in this order already; only a drop mixes in others.
  if (!std::is_sorted(forClips.begin(), forClips.end(), less))
    std::stable_sort(forClips.begin(), forClips.end(), less);
  std::vector<Uuid> ids;
  ids.reserve(forClips.size());
  for (const auto& entry : forClips) ids.push_back(entry.second);
  return ids;
}

// The project's assets for the importer's duplicates, keyed by resolved path (the first asset
// of a path wins), in the duplicates' order; duplicates without an asset are skipped.
std::vector<ExistingAsset> existingAssets(const std::vector<MediaAsset>& assets,
                                          const std::vector<fs::path>& duplicates) {
  std::unordered_map<std::string, Uuid> byPath;
  byPath.reserve(assets.size());
  for (const MediaAsset& asset : assets) byPath.try_emplace(canonicalPath(asset.path), asset.id);
  std::vector<ExistingAsset> found;
  for (const fs::path& duplicate : duplicates) {
    std::string resolved = canonicalPath(duplicate.string());
    if (const auto hit = byPath.find(resolved); hit != byPath.end())
      found.push_back({hit->second, std::move(resolved)});
  }
  return found;
}

}  // namespace

struct ImportFlow {
  static void startNext(Workspace& w);
  static void returned(Workspace* workspace, std::uint64_t number, std::optional<std::int64_t> slot,
                       Found found);
  static void finish(Workspace& w, std::uint64_t number, const ImportSummary& summary);
  static bool adopt(Workspace& w, const std::vector<AccessGrant>& grants,
                    std::function<void()> after);
  static void showImport(Workspace& w, WorkspaceMediaWork::ShownImport shown);
};

// The import's message, kept as the one shown so that damage found later can be added to it.
void ImportFlow::showImport(Workspace& w, WorkspaceMediaWork::ShownImport shown) {
  const ImportSummary& summary = shown.summary;
  const bool warns = shown.needingPermission > 0 || summary.damaged > 0 || summary.failed > 0;
  // A message naming files stays, to be read again while they are looked into.
  w.showStatus(
      shown.needingPermission > 0 ? unreadableFilesWarning(summary, shown.needingPermission)
                                  : summary.message(),
      warns ? StatusMessage::Kind::warning : StatusMessage::Kind::info, summary.failed > 0);
  shown.messageID = w.editor_->statusMessage()->id;
  w.media_->shownImport = std::move(shown);
}

void Workspace::countDamagedImports() {
  auto& shown = media_->shownImport;
  if (!shown) return;
  const auto& message = editor_->statusMessage();
  if (!message || message->id != shown->messageID) {
    shown.reset();  // another message took its place, or it went
    return;
  }
  const auto damaged = static_cast<std::int64_t>(std::ranges::count_if(
      shown->added, [this](const Uuid& id) { return unreadableAssetIDs_.contains(id); }));
  if (damaged == shown->summary.damaged) return;
  shown->summary.damaged = damaged;
  ImportFlow::showImport(*this, std::move(*shown));
}

void Workspace::importURLs(std::vector<fs::path> urls, std::optional<std::int64_t> slot,
                           ImportDone done) {
  if (urls.empty() || closed_) {
    if (done) done(ImportSummary{});
    return;
  }
  media_->waitingImports.push_back({std::move(urls), slot, std::move(done)});
  ImportFlow::startNext(*this);
}

bool Workspace::isImporting() const {
  return media_->importInFlight.has_value();
}

void ImportFlow::startNext(Workspace& w) {
  WorkspaceMediaWork& media = *w.media_;
  if (w.closed_ || media.importInFlight || media.waitingImports.empty()) return;
  WorkspaceMediaWork::ImportRequest request = std::move(media.waitingImports.front());
  media.waitingImports.pop_front();
  media.importInFlight = std::move(request.done);
  const std::uint64_t number = ++media.importNumber;

  w.editor_->setImportProgress(ImportProgress{0, 0});
  media.progress = ProgressRelay<ImportProgress>::make(
      [self = QPointer<Workspace>(&w), number](const ImportProgress& progress) {
        Workspace* workspace = self.data();
        if (workspace == nullptr || workspace->closed_) return;
        if (workspace->media_->importNumber == number)
          workspace->editor_->setImportProgress(progress);
      });

  const MediaWorkOptions& options = w.options_.media;
  MediaWorkOptions::ImportImages importer =
      options.importImages
          ? options.importImages
          : MediaWorkOptions::ImportImages([](auto urls, auto existing, Date date,
                                              std::int64_t limit, const auto& progress,
                                              FileAccess& registry) {
              return MediaImporter::importImages(urls, existing, date, limit, progress, registry);
            });
  MediaWorkOptions::MakeGrant makeGrant =
      options.makeGrant
          ? options.makeGrant
          : MediaWorkOptions::MakeGrant([](const fs::path& url) { return AccessGrant::make(url); });

  media.importWorker.post(
      [urls = std::move(request.urls), slot = request.slot, assets = w.project_.assets,
       date = Date::now(), number, progress = media.progress, importer = std::move(importer),
       makeGrant = std::move(makeGrant), registry = &w.registry(), relay = w.relay_] {
        const std::vector<MediaAsset> existing = assets.toVector();
        Found found;
        found.binBefore = assets;
        ProgressPacing pacing;
        found.result = importer(
            urls, existing, date, MediaImporter::defaultReadLimit(),
            [&progress, &pacing](std::int64_t completed, std::int64_t total) {
              if (pacing.passes(completed, total))
                progress->report(ImportProgress{completed, total});
            },
            *registry);
        for (const fs::path& url : urls)
          if (auto grant = makeGrant(url)) found.grants.push_back(std::move(*grant));
        if (slot) found.existing = existingAssets(existing, found.result.duplicates);
        for (const fs::path& failed : found.result.failed)
          if (registry->needsPermission(failed.string())) ++found.needingPermission;
        // The importer resolved its photos' paths and left out every one the bin (as it was then)
        // or the import itself already had, so adding them to that bin takes all of them.
        found.binAfter = found.binBefore;
        for (const MediaAsset& asset : found.result.assets) found.binAfter.push_back(asset);
        found.clipOrder = clipOrder(found.result.assets, found.existing);
        relay->post([number, slot, found = std::move(found)](Workspace& workspace) mutable {
          returned(&workspace, number, slot, std::move(found));
        });
      });
}

void ImportFlow::returned(Workspace* workspace, std::uint64_t number,
                          std::optional<std::int64_t> slot, Found found) {
  if (workspace == nullptr) return;
  Workspace& w = *workspace;
  WorkspaceMediaWork& media = *w.media_;
  // A window closed meanwhile has already told the caller; the result is dropped.
  if (w.closed_ || number != media.importNumber || !media.importInFlight) return;
  if (const auto& progress = media.progress) progress->finish();

  ImportSummary summary;
  summary.duplicates = static_cast<std::int64_t>(found.result.duplicates.size());
  summary.unsupported = static_cast<std::int64_t>(found.result.unsupported.size());
  summary.failed = static_cast<std::int64_t>(found.result.failed.size());
  for (const fs::path& failed : found.result.failed)
    summary.failedNames.push_back(failed.filename().string());

  if (found.result.assets.empty() && found.existing.empty()) {
    const bool adopted =
        adopt(w, found.grants, [&w, number, summary] { finish(w, number, summary); });
    if (!adopted) {
      const std::string formats = "Quorvale imports JPEG, PNG, HEIC, TIFF, WebP and RAW photos.";
      if (summary.failed > 0)
        w.showStatus(fmt::format("No image could be read: {}. {}", summary.failedList(), formats),
                     StatusMessage::Kind::warning, true);
      else
        w.showStatus(summary.duplicates > 0
                         ? "Those images are already in the project — find them in the Media bin."
                         : "No images found there. " + formats,
                     StatusMessage::Kind::warning);
      finish(w, number, summary);
    }
    return;
  }

  const bool addClips = slot.has_value() || w.preferences_.addImportsToTimeline();
  const std::size_t newCount = found.result.assets.size();
  const QString name = newCount > 0
                           ? countedName(newCount, "Import Image", "Import %1 Images")
                           : countedName(found.existing.size(), "Add Clip", "Add %1 Clips");
  auto applied = std::make_shared<Applied>();
  const std::int64_t needingPermission = found.needingPermission;

  w.applyDeferred(
      name,
      [applied, addClips, slot, found = std::move(found)](Project& project) {
        applied->hadAssets = !project.assets.empty();
        // Anything that changed the bin meanwhile (an undo, a relink) means adding afresh.
        const bool binAsBefore = project.assets == found.binBefore;
        if (binAsBefore) {
          project.assets = found.binAfter;
          applied->added = found.result.assets;
        } else {
          applied->added = ClipOps::addAssets(found.result.assets, project);
        }
        applied->inserted.clear();
        if (addClips) {
          const std::vector<Uuid> ids =
              binAsBefore ? found.clipOrder : clipOrder(applied->added, found.existing);
          const auto at = slot.value_or(static_cast<std::int64_t>(project.clips.size()));
          applied->inserted = ClipOps::insertClips(ids, at, project);
        }
        project.grants.assign(AccessGrants::merge(project.grants.toVector(), found.grants));
      },
      [&w, applied, number, summary, needingPermission]() mutable {
        IDSet selection;
        for (const MediaAsset& asset : applied->added) selection.insert(asset.id);
        w.editor_->setBinSelection(std::move(selection));
        if (!applied->inserted.empty() && (!w.editor_->hasFittedTimeline() ||
                                           w.project_.clips.size() == applied->inserted.size()))
          w.zoomToFit();

        summary.added = static_cast<std::int64_t>(applied->added.size());
        summary.addedToTimeline = static_cast<std::int64_t>(applied->inserted.size());
        if (needingPermission > 0 || summary.added > 0) {
          WorkspaceMediaWork::ShownImport shown{summary, needingPermission, {}, {}};
          for (const MediaAsset& asset : applied->added) shown.added.insert(asset.id);
          showImport(w, std::move(shown));
        } else {
          w.showStatus(addedClipsText(applied->inserted.size()), StatusMessage::Kind::info);
        }
        w.offerMatchSuggestion(applied->added.empty()
                                   ? std::nullopt
                                   : std::optional<MediaAsset>(applied->added.front()),
                               !applied->hadAssets);
        finish(w, number, summary);
      });
}

void ImportFlow::finish(Workspace& w, std::uint64_t number, const ImportSummary& summary) {
  WorkspaceMediaWork& media = *w.media_;
  if (number != media.importNumber || !media.importInFlight) return;
  auto done = std::move(*media.importInFlight);
  media.importInFlight.reset();
  media.progress.reset();
  w.editor_->setImportProgress(std::nullopt);
  if (done) done(summary);
  startNext(w);
}

void Workspace::closeMediaWork() {
  WorkspaceMediaWork& media = *media_;
  auto waiting = std::exchange(media.waitingImports, {});
  auto inFlight = std::exchange(media.importInFlight, std::nullopt);
  if (media.progress) media.progress->finish();
  media.progress.reset();
  media.importWorker.clear();
  media.relinkWorker.clear();
  media.waitingRelinks.clear();
  if (media.relinking) {
    media.relinking = false;
    emit relinkingChanged();
  }
  if (inFlight && *inFlight) (*inFlight)(ImportSummary{});
  for (auto& request : waiting)
    if (request.done) request.done(ImportSummary{});
}

// --- Grants -------------------------------------------------------------------------------------

bool Workspace::adoptAccessGrants(const std::vector<AccessGrant>& grants) {
  return ImportFlow::adopt(*this, grants, {});
}

bool ImportFlow::adopt(Workspace& w, const std::vector<AccessGrant>& grants,
                       std::function<void()> after) {
  FileAccess& files = w.registry();
  std::vector<std::string> unreadable;
  for (std::string& path : AccessGrants::neededPaths(w.project_))
    if (!files.canRead(path)) unreadable.push_back(std::move(path));
  std::vector<AccessGrant> kept;
  for (const AccessGrant& grant : grants)
    if (std::any_of(unreadable.begin(), unreadable.end(),
                    [&](const std::string& path) { return grant.covers(path); }))
      kept.push_back(grant);
  if (kept.empty()) return false;

  auto offlineBefore = std::make_shared<std::int64_t>(0);
  w.applyDeferred(
      QStringLiteral("Allow Access to Media"),
      [&w, kept, offlineBefore](Project& project) {
        *offlineBefore = static_cast<std::int64_t>(w.missingAssetIDs_.size());
        project.grants.assign(AccessGrants::merge(project.grants.toVector(), kept));
      },
      [&w, offlineBefore, after = std::move(after)] {
        FileAccess& registry = w.registry();
        // The document registers grants with the process's registry; a workspace reading
        // through a registry of its own registers them there too.
        if (&registry != &FileAccess::shared())
          registry.registerGrants(w.project_.grants.toVector(),
                                  AccessGrants::openNowPaths(w.project_));
        w.refreshMissingAssets();
        if (!w.waveform_) {
          w.waveformPath_.reset();
          w.reloadWaveform();
        }
        // The player keeps a path that gave it nothing; now that it may be readable, it has
        // to try it again, as the waveform does.
        if (const auto& soundtrack = w.project_.soundtrack)
          w.playback_->soundtrack().load(soundtrack->path, soundtrack->durationSeconds);
        const auto now = static_cast<std::int64_t>(w.missingAssetIDs_.size());
        w.showStatus(readableAgainText(*offlineBefore - now), StatusMessage::Kind::info);
        if (after) after();
      });
  return true;
}

// --- The match offer ----------------------------------------------------------------------------

void Workspace::offerMatchSuggestion(const std::optional<MediaAsset>& asset, bool firstImport) {
  if (!firstImport || editor_->sequenceSizeChosen() || !asset) return;
  editor_->setMatchSuggestion(
      AspectMatchSuggestion::suggest(asset->pixelSize(), sequence_.size(), 0.03));
}

// --- Drops
// ----------------------------------------------------------------------------------------

std::vector<fs::path> Workspace::fileURLs(const QMimeData& data) {
  std::vector<fs::path> paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    fs::path path(url.toLocalFile().toStdString());
    SimulatedSandbox::process().handOver(path);
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace quorvale::app
