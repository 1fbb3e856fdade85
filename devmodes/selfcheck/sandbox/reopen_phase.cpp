/*
 * Checks that a relaunched process can read a saved project through the grants stored in it, and
 * can't without them. `checkReopen` sets the open file limit and runs `reopenSteps`, which goes
 * from the project without grants to registered grants, decoding, exports, the sample project and
 * a last workspace. The order matters: the offline checks come before the grants are registered in
 * `FileAccess::shared()`, which the later reads go through. A failed check lets the steps go on,
 * an error ends them, and `cleanUp` follows in both cases.
 */
#include "devmodes/selfcheck/sandbox/reopen_phase.hpp"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/exporting/export_session.hpp"
#include "app/settings/preferences.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/export/still_exporter.hpp"
#include "core/export/video_exporter.hpp"
#include "core/media/access_grants.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_relinker.hpp"
#include "core/media/waveform_generator.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"
#include "core/sample/sample_media_generator.hpp"
#include "devmodes/selfcheck/sandbox/grant_coverage.hpp"
#include "devmodes/selfcheck/sandbox/open_files.hpp"
#include "devmodes/selfcheck/sandbox/readable_export.hpp"
#include "devmodes/selfcheck/sandbox/sandbox_texts.hpp"
#include "devmodes/selfcheck/sandbox/working_folder.hpp"
#include "devmodes/shared/windowless_workspace.hpp"

namespace quorvale::devmodes::sandbox {

namespace fs = std::filesystem;
using selfcheck::SmokeChecks;
using selfcheck::Task;

namespace {

constexpr std::int64_t thumbnailBucket = 64;

std::int64_t count(std::size_t size) {
  return static_cast<std::int64_t>(size);
}

// Reads through the shared file access, so the answer depends on the grants registered at that
// moment. The decoded picture is dropped; success is all that counts.
bool decodes(const std::string& path) {
  return ImageLoader::decodePath(path, thumbnailBucket, FileAccess::shared()).has_value();
}

// Steps 1 to 3 of the chain's end: without grants nothing of the project can be read.
Task<PhaseResult> checkWithoutGrants(SmokeChecks& checks, const Project& withoutGrants,
                                     const Project& withGrants) {
  FileAccess& files = FileAccess::shared();
  const auto photos = count(withoutGrants.assets.size());
  const auto offline = count(MediaRelinker::offlineAssets(withoutGrants).size());
  // An empty project would satisfy `offline == photos` with 0 of 0, hence the test for at least
  // one photo.
  checks.check("without grants, every image is offline", photos > 0 && offline == photos,
               [&] { return fmt::format("{} of {}", offline, photos); });

  std::int64_t present = 0;
  std::int64_t needPermission = 0;
  // Presence and permission are counted apart, so a deleted file isn't taken for a locked one:
  // with 40 photos, one deleted file gives 39 present and fails the check.
  for (const MediaAsset& asset : withoutGrants.assets) {
    std::error_code ignored;
    if (fs::exists(asset.path, ignored)) ++present;
    if (files.needsPermission(asset.path)) ++needPermission;
  }
  checks.check(
      "\u2026although each file is still where it was (it needs permission, it isn't missing)",
      present == photos && needPermission == photos,
      [&] { return fmt::format("{} present, {} need permission", present, needPermission); });
  // Without a photo there is nothing whose decode could fail: the check can't pass.
  checks.check("\u2026and decoding one fails",
               photos > 0 && !decodes(withoutGrants.assets[0].path));
  if (withoutGrants.soundtrack)
    checks.check("\u2026and so is the soundtrack", !files.canRead(withoutGrants.soundtrack->path));

  auto first = makeWindowlessWorkspace(withoutGrants);
  app::Workspace& workspace = first->workspace();
  const auto missing = count(workspace.missingAssetIDs().size());
  // 0 of 0 passes only when a missing watermark shows that something is offline after all.
  checks.check("a workspace on the project without grants shows every image offline",
               missing == photos && (missing > 0 || workspace.missingWatermarkPath().has_value()),
               [&] { return fmt::format("{} of {}", missing, photos); });

  // `withGrants` serves just as the source of the grants; the workspace keeps the project it was
  // made with and has to bring its photos online itself.
  const bool restored = workspace.adoptAccessGrants(withGrants.grants.toVector());
  const auto stillOffline = count(workspace.missingAssetIDs().size());
  checks.check("getting its grants back brings every image online",
               restored && stillOffline == 0 && !workspace.missingWatermarkPath(), [&] {
                 return fmt::format("restored {}, {} still offline", restored ? "true" : "false",
                                    stillOffline);
               });
  const auto adopted = count(workspace.project().grants.size());
  const QUndoStack* stack = workspace.undoStack();
  checks.check("\u2026and the grants are now part of that project (one undo step)",
               adopted == count(withGrants.grants.size()) && stack != nullptr && stack->canUndo(),
               [&] { return fmt::format("{} grants", adopted); });
  workspace.close();
  co_return PhaseResult();
}

// Every photo decodes one at a time, the loose ones each inside its own short access.
void checkDecodeAll(SmokeChecks& checks, const Project& project, std::int64_t openFileLimit) {
  const std::vector<MediaAsset> loose = loosePhotos(project);
  const auto photos = count(project.assets.size());
  const auto looseCount = count(loose.size());
  const auto started = std::chrono::steady_clock::now();
  std::int64_t failed = 0;
  // A failure doesn't stop the loop, so the check can say how many photos failed.
  for (const MediaAsset& asset : project.assets)
    if (!decodes(asset.path)) ++failed;
  checks.check(fmt::format("all {} images decode ({} of them loose files, each opened only for "
                           "its read)",
                           photos, looseCount),
               failed == 0, [&] { return fmt::format("{} failed", failed); });
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  checks.info(fmt::format("decoded {} images in {:.2f} s", photos, elapsed.count()));

  // This gives the decoding above its weight: with more loose photos than the process may have
  // files open, they can all decode only if files are closed again along the way.
  checkOpenFileCount(checks, looseCount, openFileLimit);
  // The first loose photo is the one probed; `front` on an empty list would be undefined.
  if (!loose.empty())
    checks.check("a loose file is closed again after its read",
                 isClosedAgain(FileAccess::shared().sandbox(), loose.front().path));
}

Task<PhaseResult> checkGIFAndStill(SmokeChecks& checks, const PhaseContext& context,
                                   const Project& project) {
  const Project reduced = reducedCopy(project);
  const fs::path gif = workingFolder() / "check.gif";
  ExportSettings gifSettings = checkMovieSettings();
  // The frame rate and loop count of the GIF are already in the shared settings.
  gifSettings.container = ExportContainer::gif;
  // Captures by value, so the worker's data doesn't hang on this coroutine's frame if the wait
  // ends first.
  auto gifWork = [reduced, gif, gifSettings] {
    const VideoExporter exporter(VideoExporter::Setup{});
    return exporter.exportProject(reduced, gifSettings, gif);
  };
  auto gifOutcome =
      co_await selfcheck::onWorker(context.waits, context.limits.exports, std::move(gifWork));
  if (!gifOutcome)
    co_return std::unexpected(
        stepError("the export of check.gif", gifOutcome.error(), context.limits.exports));
  if (!*gifOutcome)
    co_return std::unexpected(app::ExportSession::message(gifOutcome->error()).toStdString());
  std::error_code ignored;
  // Asks both the exporter's reported size and the disk, so a result that left no file behind
  // fails.
  checks.check("a GIF exports", (*gifOutcome)->fileSize >= 1 && fs::exists(gif, ignored),
               [&] { return describeBytes(**gifOutcome); });

  const fs::path still = workingFolder() / "frame.png";
  auto stillWork = [reduced, still] {
    // The chain is made inside the work so that it outlasts the export that uses its frame
    // sources.
    const ExportRenderChain chain(FileAccess::shared(), ImageCache::defaultBudget());
    return StillExporter::exportFrame(3, reduced, StillExporter::Format::png, still,
                                      chain.frameSources(), 1.0, 0.92);
  };
  auto stillOutcome =
      co_await selfcheck::onWorker(context.waits, context.limits.exports, std::move(stillWork));
  if (!stillOutcome)
    co_return std::unexpected(
        stepError("the export of frame.png", stillOutcome.error(), context.limits.exports));
  if (!*stillOutcome) co_return std::unexpected(stillOutcome->error().errorDescription());
  std::error_code sizeError;
  // On an error `file_size` returns the largest value of its type, which would pass as above 0, so
  // `sizeError` has to be tested as well.
  const auto stillSize = fs::file_size(still, sizeError);
  checks.check("a still frame exports", !sizeError && stillSize > 0);
  co_return PhaseResult();
}

Task<PhaseResult> checkSampleProject(SmokeChecks& checks, const PhaseContext& context) {
  const fs::path folder = SampleMediaGenerator::sampleFolder();
  std::error_code ignored;
  // Asked before the work can create the folder: one that was there already is kept, and one made
  // here is removed again before all three returns below.
  const bool existed = fs::exists(folder, ignored);
  auto work = [folder] {
    return SampleMediaGenerator::makeSampleProject(folder, SampleMediaGenerator::defaultCount,
                                                   SampleMediaGenerator::defaultSize);
  };
  auto made = co_await selfcheck::onWorker(context.waits, context.limits.exports, std::move(work));
  if (!made) {
    if (!existed) fs::remove_all(folder, ignored);
    co_return std::unexpected(
        stepError("the sample project", made.error(), context.limits.exports));
  }
  // The wait succeeded, but the generator may have failed partway and left files behind, so the
  // folder goes here too.
  if (!*made) {
    if (!existed) fs::remove_all(folder, ignored);
    co_return std::unexpected(SampleMediaGenerator::message(made->error()));
  }
  const Project& sample = **made;
  // The emptiness test has to come before `assets[0]`. No grants together with no offline photo
  // shows that the sample needs no grant of its own to be readable.
  const bool readable = liesBelow(folder.string(), containerDataFolder().string()) &&
                        !sample.assets.empty() && sample.grants.empty() &&
                        MediaRelinker::offlineAssets(sample).empty() &&
                        decodes(sample.assets[0].path);
  checks.check(
      "the sample project is generated inside the container and is readable without "
      "any grant",
      readable, [&] { return describeSampleFrames(sample, folder); });
  if (!existed) fs::remove_all(folder, ignored);
  co_return PhaseResult();
}

Task<PhaseResult> reopenSteps(SmokeChecks& checks, const PhaseContext& context,
                              std::int64_t openFileLimit) {
  checks.check(std::string(containerCheck), FileAccess::isSandboxed(),
               [] { return describeContainer(containerDataFolder()); });
  std::error_code ignored;
  // If a file is missing, this check fails first and then the read below ends the phase with its
  // own error.
  checks.check(
      "the first phase left its project in the container",
      fs::exists(projectFile(), ignored) && fs::exists(projectWithoutGrantsFile(), ignored));

  auto withoutGrants = readProjectFile(projectWithoutGrantsFile());
  if (!withoutGrants) co_return std::unexpected(withoutGrants.error());
  auto withGrants = readProjectFile(projectFile());
  if (!withGrants) co_return std::unexpected(withGrants.error());
  // Awaited to its end before any grants are registered below; registered ones could make the
  // photos readable and the offline checks fail.
  auto offlineSteps = checkWithoutGrants(checks, *withoutGrants, *withGrants);
  if (auto done = co_await std::move(offlineSteps); !done) co_return done;

  // Read from disk again, so the steps from here on start with what the file holds and not with an
  // object used before.
  auto reread = readProjectFile(projectFile());
  if (!reread) co_return std::unexpected(reread.error());
  const Project project = std::move(*reread);
  FileAccess& files = FileAccess::shared();
  files.registerGrants(project.grants.toVector(), AccessGrants::openNowPaths(project));
  const FileAccess::Counts counts = files.registeredCounts();
  // Exactly two grants may be kept open. With 50 grants the other 48 have to be counted as opened
  // per read; one that landed in neither group makes the sum fall short.
  checks.check(
      "the project's grants are registered: folder and soundtrack kept open, loose "
      "files opened per read",
      counts.open == 2 && counts.open + counts.files == project.grants.size(), [&] {
        return fmt::format("{} grants; {} kept open, {} opened per read", project.grants.size(),
                           counts.open, counts.files);
      });
  // The registry resolves a loose grant only at its photo's first read and counts it as
  // readable until then; resolving each now (which opens nothing) shows a grant that no longer
  // resolves, an edited bookmark say, as the offline photo it is.
  for (const MediaAsset& asset : project.assets) files.url(asset.path);
  const std::vector<MediaAsset> offline = MediaRelinker::offlineAssets(project);
  // The description takes `offline.front()`, which exists only when the list isn't empty, that is,
  // when this check has failed.
  checks.check("with grants, every image is online", offline.empty(), [&] {
    return fmt::format("{} offline of {}, e.g. {}", offline.size(), project.assets.size(),
                       offline.front().path);
  });

  // A project without a soundtrack skips both checks, the reading and the waveform.
  if (project.soundtrack) {
    const std::string sound = project.soundtrack->path;
    checks.check("the soundtrack is readable", files.canRead(sound));
    auto work = [sound] { return WaveformGenerator::generate(sound, 100).has_value(); };
    auto generated =
        co_await selfcheck::onWorker(context.waits, context.limits.waveforms, std::move(work));
    if (!generated)
      co_return std::unexpected(
          stepError("the waveform", generated.error(), context.limits.waveforms));
    // `*generated` is the work's own answer: a wait that ended early has left the phase above,
    // while a waveform that couldn't be made is one failed check and the steps go on.
    checks.check("its waveform can be generated", *generated);
  }

  checkDecodeAll(checks, project, openFileLimit);

  auto exporting =
      checkReadableAndExport(checks, context, project, "after the relaunch", "second.mp4");
  // An error from these steps ends the phase here. Checks that failed inside them are already
  // counted in `checks` and don't stop the rest.
  if (auto exported = co_await std::move(exporting); !exported) co_return exported;
  auto pictures = checkGIFAndStill(checks, context, project);
  if (auto done = co_await std::move(pictures); !done) co_return done;
  auto sample = checkSampleProject(checks, context);
  if (auto done = co_await std::move(sample); !done) co_return done;

  // Unlike the first workspace, which had to adopt its grants, this one is made with them
  // registered and has to show nothing missing from the start.
  auto second = makeWindowlessWorkspace(project);
  app::Workspace& workspace = second->workspace();
  // A load still in flight has to end first; asked at once, `waveform` could be empty for a
  // project that has nothing wrong with it.
  if (workspace.isLoadingWaveform()) {
    auto waiting = waveformAndWait(context, workspace);
    if (auto loaded = co_await std::move(waiting); !loaded)
      co_return std::unexpected(loaded.error());
  }
  const auto missing = count(workspace.missingAssetIDs().size());
  const bool hasWaveform = workspace.waveform().has_value();
  checks.check("a workspace on the reopened project shows nothing offline and has its waveform",
               missing == 0 && !workspace.missingWatermarkPath() && hasWaveform, [&] {
                 return fmt::format("{} offline, waveform {}", missing,
                                    hasWaveform ? "true" : "false");
               });
  workspace.close();
  co_return PhaseResult();
}

}  // namespace

// The comparison is strict: with a limit of 100, 100 loose files fail and 101 pass, since up to
// the limit they could all stay open without a decode failing for it.
void checkOpenFileCount(SmokeChecks& checks, std::int64_t loose, std::int64_t limit) {
  checks.check(openFileCheck(limit), loose > limit, [&] { return fmt::format("{}", loose); });
}

// Removes the working folder and then the preferences file. A folder that can't be removed doesn't
// keep the file from being tried, and it is the folder's error that comes back; a failed removal
// of the file is ignored.
PhaseResult cleanUp() {
  PhaseResult removed = removeIfOurs(workingFolder());
  // Nothing the mode holds may land in the file again once it is gone.
  if (app::Preferences* preferences = app::Preferences::existingShared()) preferences->flush();
  // An empty path means that there is no file to remove.
  if (const fs::path file = preferencesFile(); !file.empty()) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  return removed;
}

Task<PhaseResult> checkReopen(SmokeChecks& checks, const PhaseContext& context) {
  // Set before the first step, so that all decoding runs under it; the returned value is handed on
  // for the comparison with the number of loose photos.
  const std::int64_t limit = limitOpenFiles(sandboxOpenFileLimit);
  checks.phase("Sandboxed relaunch");
  PhaseResult result;
  try {
    auto steps = reopenSteps(checks, context, limit);
    result = co_await std::move(steps);
  } catch (...) {
    // The clean-up's own result is dropped here, because the exception is what has to reach
    // `guarded` and become the failed line.
    cleanUp();
    throw;
  }
  PhaseResult cleaned = cleanUp();
  // When both went wrong, neither error hides the other: the text becomes the steps' error, "; "
  // and the clean-up's.
  if (!result && !cleaned) co_return std::unexpected(result.error() + "; " + cleaned.error());
  // At most one error is left here. Steps that went well return the clean-up's result, so a folder
  // that couldn't be removed still ends the phase with an error.
  co_return result ? cleaned : result;
}

}  // namespace quorvale::devmodes::sandbox
