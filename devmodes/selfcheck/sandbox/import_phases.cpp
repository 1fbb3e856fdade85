/*
 * Runs two launches that share one project file in the working folder. checkImport builds a
 * workspace from the handed-over paths, compares its assets and grants with what was handed over,
 * exports, and saves the project. checkImportMore needs that saved file: it registers the stored
 * grants, reopens the project, imports further files and saves again. Unmet expectations go to the
 * checks object, while a step that fails outright ends the phase with its error.
 */
#include "devmodes/selfcheck/sandbox/import_phases.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "core/base/canonical_path.hpp"
#include "core/media/access_grants.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_relinker.hpp"
#include "core/model/project_template.hpp"
#include "core/model/sequence_preset.hpp"
#include "devmodes/selfcheck/sandbox/grant_coverage.hpp"
#include "devmodes/selfcheck/sandbox/hand_over.hpp"
#include "devmodes/selfcheck/sandbox/readable_export.hpp"
#include "devmodes/selfcheck/sandbox/sandbox_texts.hpp"
#include "devmodes/selfcheck/sandbox/working_folder.hpp"
#include "devmodes/shared/windowless_workspace.hpp"

namespace quorvale::devmodes::sandbox {

namespace fs = std::filesystem;
using selfcheck::SmokeChecks;
using selfcheck::Task;

namespace {

// Signed counts keep differences such as grantCount - folderGrants from wrapping around when a
// check fails.
std::int64_t count(std::size_t size) {
  return static_cast<std::int64_t>(size);
}

}  // namespace

Task<PhaseResult> checkImport(SmokeChecks& checks, const PhaseContext& context) {
  checks.phase("Sandboxed import");
  checks.checkText(containerCheck, FileAccess::isSandboxed(),
                   describeContainer(containerDataFolder()));

  const fs::path folder = workingFolder();
  // The project is saved into this folder further down, so the phase can't go on without it.
  if (auto made = recreate(folder); !made) co_return std::unexpected(made.error());

  const HandOverParts parts = partition(context.handedOver);
  const auto loose = count(parts.loose.size());
  checks.check("the system handed over a folder, loose images and a sound file",
               parts.folders.size() == 1 && loose >= 1 && parts.sounds.size() == 1, [&] {
                 return fmt::format("{} folders, {} loose files, {} sound files",
                                    parts.folders.size(), loose, parts.sounds.size());
               });
  // The front() calls below need one folder and one sound. The check above has already recorded
  // the lack, so the phase ends here without an error of its own.
  if (parts.folders.empty() || parts.sounds.empty()) co_return PhaseResult();

  const SequencePreset& preset = SequencePreset::hd1080();
  auto made =
      makeWindowlessWorkspace(makeProject(ProjectTemplate::timelapse, preset.width, preset.height));
  app::Workspace& workspace = made->workspace();

  // The sound file is left out of the import and loaded as the soundtrack afterwards; otherwise
  // the asset count couldn't equal folder photos plus loose files.
  std::vector<fs::path> urls{parts.folders.front()};
  urls.insert(urls.end(), parts.loose.begin(), parts.loose.end());
  auto importing = importAndWait(context, workspace, std::move(urls));
  const auto summary = co_await std::move(importing);
  if (!summary) co_return std::unexpected(summary.error());

  // liesBelow compares text, so the folder is put into canonical form first. A folder handed over
  // through a symbolic link could otherwise seem to contain none of the imported photos.
  const std::string folderPath = canonicalPath(parts.folders.front().string());
  const Project& imported = workspace.project();
  const auto photos = count(imported.assets.size());
  const auto fromFolder =
      std::count_if(imported.assets.begin(), imported.assets.end(),
                    [&](const MediaAsset& asset) { return liesBelow(asset.path, folderPath); });
  // With 3 photos in the folder and 2 loose files, 5 must be added, 5 must be in the project and 3
  // must lie below the folder. An empty folder fails even when all loose files arrive.
  checks.check("the folder and the loose files import",
               summary->added == photos && fromFolder > 0 && fromFolder + loose == photos, [&] {
                 return fmt::format("added {}: {} from the folder, {} loose expected, {} failed",
                                    summary->added, fromFolder, loose, summary->failed);
               });

  auto loading = loadSoundtrackAndWait(context, workspace, parts.sounds.front());
  if (auto loaded = co_await std::move(loading); !loaded) co_return std::unexpected(loaded.error());
  checks.check("the sound file becomes the soundtrack", workspace.project().soundtrack.has_value());

  // Taken after the soundtrack is loaded so that its grant is included. grantCount is also the
  // yardstick for the saved project and for the snapshot without a soundtrack.
  const std::vector<AccessGrant> grants = workspace.project().grants.toVector();
  const auto folderGrants = std::ranges::count_if(grants, &AccessGrant::isDirectory);
  const auto grantCount = count(grants.size());
  // The 2 stands for the folder and the sound: 5 loose files need 7 grants, 1 for a folder and 6
  // for files. A separate grant for a photo inside the folder would break the sum.
  checks.check("one grant for the folder, one for each loose file and one for the sound file",
               folderGrants == 1 && grantCount == loose + 2, [&] {
                 return fmt::format("{} folder + {} file grants for {} loose files", folderGrants,
                                    grantCount - folderGrants, loose);
               });

  const std::vector<std::string> needed = AccessGrants::neededPaths(workspace.project());
  const std::vector<std::string> uncovered = uncoveredPaths(needed, grants);
  // The message reads uncovered.front(), which exists only when the check fails, so it must not be
  // built for a passing one.
  checks.check("every image and the soundtrack is covered by a grant", uncovered.empty(), [&] {
    return fmt::format("{} uncovered, e.g. {}", uncovered.size(), uncovered.front());
  });
  // The typed zero makes the sum a size_t; a plain 0 would have accumulate keep the total in an
  // int.
  const std::size_t bookmarkBytes = std::accumulate(
      grants.begin(), grants.end(), std::size_t{0},
      [](std::size_t sum, const AccessGrant& g) { return sum + g.bookmark.size(); });
  // The division rounds down: 1,500 bytes show as 1 KB.
  checks.info(fmt::format("{} grants, {} KB of bookmarks", grantCount, bookmarkBytes / 1024));

  auto exporting =
      checkReadableAndExport(checks, context, workspace.project(),
                             "while the access from the hand-over is still live", "first.mp4");
  if (auto exported = co_await std::move(exporting); !exported)
    co_return std::unexpected(exported.error());

  // The saved file outlives this launch, and checkImportMore starts by reading it back.
  const auto saved = saveProjectFiles(made->document(), folder);
  if (!saved) co_return std::unexpected(saved.error());
  checks.check("the saved project keeps its grants",
               count(saved->grants.size()) == grantCount && fs::exists(projectFile()),
               [&] { return fmt::format("{} of {}", saved->grants.size(), grantCount); });

  // This comes after the save, so the project on disk keeps its soundtrack and that grant; the
  // snapshot is only counted here.
  workspace.removeSoundtrack();
  const Project again = made->document().snapshot();
  // Exactly one grant must go: 7 become 6. Losing a photo's grant as well would fail the check.
  checks.check("removing the soundtrack drops its grant from the next save",
               count(again.grants.size()) + 1 == grantCount);
  workspace.close();
  co_return PhaseResult();
}

// Depends on checkImport having saved its project in an earlier launch; if the file can't be read,
// the phase ends with that error.
Task<PhaseResult> checkImportMore(SmokeChecks& checks, const PhaseContext& context) {
  checks.phase("Sandboxed second import");
  checks.check(containerCheck, FileAccess::isSandboxed());
  const auto handed = count(context.handedOver.size());
  checks.check("the system handed over more loose images", handed > 100,
               [&] { return fmt::format("{}", handed); });

  auto read = readProjectFile(projectFile());
  if (!read) co_return std::unexpected(read.error());
  const Project previous = std::move(*read);
  // Registered before the offline photos are counted, because the count is meant to show that the
  // stored grants alone make the photos reachable.
  FileAccess::shared().registerGrants(previous.grants.toVector(),
                                      AccessGrants::openNowPaths(previous));
  // The check below also asks for at least one asset, as an empty project would have nothing
  // offline either.
  const auto offline = count(MediaRelinker::offlineAssets(previous).size());
  checks.check("the first project reopens with everything online",
               !previous.assets.empty() && offline == 0,
               [&] { return fmt::format("{} of {} offline", offline, previous.assets.size()); });

  auto made = makeWindowlessWorkspace(previous);
  app::Workspace& workspace = made->workspace();
  // The paths go in unsorted, without partition, so the sums below hold only when each one is a
  // single image that becomes one asset.
  auto importing = importAndWait(context, workspace, context.handedOver);
  const auto summary = co_await std::move(importing);
  if (!summary) co_return std::unexpected(summary.error());
  // With 40 photos before and 150 handed over, 190 must be there afterwards, so an import that
  // replaced old photos would fail even if it added all the new ones.
  checks.check(
      "the new loose files import into it",
      summary->added == handed && summary->failed == 0 &&
          handed + count(previous.assets.size()) == count(workspace.project().assets.size()),
      [&] {
        return fmt::format("added {} of {}, {} failed", summary->added, handed, summary->failed);
      });

  // Saved into the same folder, which this phase doesn't recreate.
  const auto saved = saveProjectFiles(made->document(), workingFolder());
  if (!saved) co_return std::unexpected(saved.error());
  // previous still holds the state before the import: 42 grants and 150 new files must make 192.
  checks.check("the project is saved with a grant for each of them too",
               count(saved->grants.size()) == count(previous.grants.size()) + handed,
               [&] { return fmt::format("{} grants", saved->grants.size()); });
  workspace.close();
  co_return PhaseResult();
}

}  // namespace quorvale::devmodes::sandbox
