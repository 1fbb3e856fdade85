// The soundtrack side of the inspector's edits: loading a chosen audio file, removing it, its
// level, timing and loop, and fitting the clips to it.

#include <QPointer>
#include <cmath>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "core/media/access_grants.hpp"
#include "core/media/media_importer.hpp"
#include "core/model/access_grant.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::app {

namespace {

// A fade length worth keeping: finite and not negative, else 0.
double keptFade(double seconds) {
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

}  // namespace

void WorkspaceInspectorEdits::mergeGrant(Project& project,
                                         const std::optional<AccessGrant>& grant) {
  if (!grant) return;
  const std::vector<AccessGrant> existing = project.grants.toVector();
  std::vector<AccessGrant> merged = AccessGrants::merge(existing, std::span(&*grant, 1));
  if (merged != existing) project.grants = CowList<AccessGrant>(std::move(merged));
}

// Stores a loaded soundtrack. Whether it sets or replaces one, and what it takes over from
// the one it replaces, is decided by the project at this moment: other results or a gesture
// may have changed it since the file was chosen.
void WorkspaceInspectorEdits::storeLoadedSoundtrack(Workspace& workspace, Soundtrack loaded,
                                                    const std::optional<AccessGrant>& grant) {
  const bool replaces = workspace.document().project().soundtrack.has_value();
  workspace.apply(
      replaces ? QStringLiteral("Replace Soundtrack") : QStringLiteral("Set Soundtrack"),
      [&](Project& project) {
        Soundtrack next = loaded;
        if (const auto& old = project.soundtrack) {
          next.volume = old->volume.value();
          next.fadeInSeconds = keptFade(old->fadeInSeconds);
          next.fadeOutSeconds = keptFade(old->fadeOutSeconds);
          next.loop = old->loop;
          next.muted = old->muted;
          next.trimInSeconds = 0.0;
        }
        project.soundtrack = std::move(next);
        mergeGrant(project, grant);
      });
}

void WorkspaceInspectorEdits::loadSoundtrack(const std::filesystem::path& file,
                                             std::function<void()> finished) {
  Workspace& w = self();
  if (w.isClosed()) return;
  soundtrackReads_->post(
      [file, finished = std::move(finished), relay = w.relay_, files = &w.registry()]() mutable {
        auto imported = MediaImporter::importSoundtrack(file, *files);
        std::optional<AccessGrant> grant;
        if (imported) grant = AccessGrant::make(file);
        relay->post([imported = std::move(imported), grant = std::move(grant),
                     finished = std::move(finished)](Workspace& workspace) mutable {
          if (workspace.isClosed()) return;
          if (!imported) {
            workspace.showStatus(MediaImporter::message(imported.error()) + soundtrackAdvice,
                                 StatusMessage::Kind::warning);
            if (finished) finished();
            return;
          }
          // The held item only keeps the result's place among other background results and
          // behind an open gesture; the step itself is named when it lands.
          workspace.applyDeferred(
              QStringLiteral("Set Soundtrack"), [](Project&) {},
              [guard = QPointer<Workspace>(&workspace), loaded = std::move(*imported),
               grant = std::move(grant), finished = std::move(finished)] {
                if (!guard) return;
                storeLoadedSoundtrack(*guard, loaded, grant);
                if (finished) finished();
              });
        });
      });
}

void WorkspaceInspectorEdits::removeSoundtrack() {
  Workspace& w = self();
  if (!w.project().soundtrack) return;
  // The file's grant stays: an undo brings the soundtrack back, readable.
  w.apply(QStringLiteral("Remove Soundtrack"),
          [](Project& project) { project.soundtrack.reset(); });
}

void WorkspaceInspectorEdits::updateSoundtrack(const QString& name, const SoundtrackEdit& edit) {
  Workspace& w = self();
  if (!w.project().soundtrack) return;
  w.apply(name, [&](Project& project) {
    if (project.soundtrack) edit(*project.soundtrack);
  });
}

void WorkspaceInspectorEdits::resetSoundtrackLevel(const QString& name) {
  updateSoundtrack(name, [](Soundtrack& soundtrack) {
    soundtrack.volume = 1.0;
    soundtrack.muted = false;
  });
}

void WorkspaceInspectorEdits::resetSoundtrackTiming(const QString& name) {
  updateSoundtrack(name, [](Soundtrack& soundtrack) {
    soundtrack.trimInSeconds = 0.0;
    soundtrack.fadeInSeconds = 0.0;
    soundtrack.fadeOutSeconds = 1.0;
    soundtrack.loop = false;
  });
}

void WorkspaceInspectorEdits::setSoundtrackLoop(const QString& name, bool loop) {
  updateSoundtrack(name, [loop](Soundtrack& soundtrack) { soundtrack.loop = loop; });
}

void WorkspaceInspectorEdits::toggleSoundtrackLoop() {
  const auto& soundtrack = self().project().soundtrack;
  if (!soundtrack) return;
  const bool loop = !soundtrack->loop;
  setSoundtrackLoop(
      loop ? QStringLiteral("Loop Soundtrack") : QStringLiteral("Don't Loop Soundtrack"), loop);
}

void WorkspaceInspectorEdits::setSoundtrackVolume(const QString& name, double volume) {
  updateSoundtrack(name, [volume](Soundtrack& soundtrack) { soundtrack.volume = volume; });
}

bool WorkspaceInspectorEdits::fitClipsToAudio() {
  Workspace& w = self();
  if (!w.project().soundtrack || w.project().clips.empty()) return false;
  const bool changed = w.apply(QStringLiteral("Fit Clips to Audio"),
                               [](Project& project) { ClipOps::fitToAudio(project); });
  w.zoomToFit();
  return changed;
}

}  // namespace quorvale::app
