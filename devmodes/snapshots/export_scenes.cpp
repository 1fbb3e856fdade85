// Scenes 20 to 26: the export sheet on each of its pages, the relink sheet and the match
// banner over the monitor.

#include <fmt/format.h>

#include <filesystem>
#include <system_error>
#include <thread>

#include "app/sheets/export_sheet.hpp"
#include "app/sheets/relink_sheet.hpp"
#include "app/workspace/workspace.hpp"
#include "core/model/export_preset.hpp"
#include "core/sample/sample_media_generator.hpp"
#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/scene_support.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"
#include "devmodes/snapshots/snapshot_wait.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

// A workspace on the sample project saved in the run's folder, so the sheets name it as its
// window would.
std::unique_ptr<WindowlessWorkspace> sampleWorkspace(Project project,
                                                     const std::filesystem::path& runFolder) {
  // The project is taken by value, so edits in one scene's workspace reach neither the sample nor
  // the other scenes.
  auto made = makeWindowlessWorkspace(std::move(project));
  made->document().setFileURL(runFolder / "Sunrise Timelapse.quorvale");
  return made;
}

std::unique_ptr<app::ExportSheet> exportSheet(app::Workspace& workspace,
                                              const ExportSettings& settings) {
  auto sheet = std::make_unique<app::ExportSheet>(workspace);
  sheet->setSettings(settings);
  return sheet;
}

}  // namespace

// Makes the pictures in order and returns the first failure, so the scenes after it are skipped.
// The export pages come from states handed to the session with presentState(), not from an export
// run here. The sample needs at least seven assets, the seventh with its file on disk, because the
// scenes address assets by fixed index and one of them renames that file.
Outcome exportScenes(const Project& sample, const std::filesystem::path& runFolder) {
  const ExportSettings settings = quorvale::settings(ExportPreset::highQualityH264);
  // Only named to the session and shown on the sheets; nothing in this function writes a movie
  // there.
  const std::filesystem::path destination = runFolder / "Sunrise Timelapse.mp4";

  auto made = sampleWorkspace(sample, runFolder);
  app::Workspace& workspace = made->workspace();
  app::ExportSession& session = workspace.exportSession();
  // Moves the playhead before the sheet with its frame preview is built. The warnings scene has a
  // workspace of its own and has to repeat this.
  workspace.playback().seek(72);
  if (auto done = snapshotSheet(exportSheet(workspace, settings), "20-export-settings", workspace,
                                "Export sheet: frame preview and estimate beside preset, format, "
                                "codec, size, quality and audio");
      !done)
    return done;

  {
    // Two changes for two warnings: a frame size that is too large for the H.264 settings, and a
    // path into a folder this function doesn't create. Index 3 is the fourth photo, hence the 004
    // in its name.
    Project moved = sample;
    moved.sequence.setSize({5120, 2880});
    moved.assets.modify(3, [&](MediaAsset& asset) {
      asset.path = (runFolder / "Moved Away" / "Sunrise 004.jpg").string();
    });
    auto warnings = sampleWorkspace(moved, runFolder);
    warnings->workspace().playback().seek(72);
    if (auto done = snapshotSheet(exportSheet(warnings->workspace(), settings),
                                  "21-export-warnings", warnings->workspace(),
                                  "Warnings: an offline image (with Relink\u2026) and H.264 beyond "
                                  "its size limit (with one-click Use HEVC)");
        !done)
      return done;
  }

  // The figures of each page are the sample's own: its frames, length and size.
  const std::int64_t frames = sample.totalFrames();
  const PixelSize size = sample.sequence.size();
  // Multiplying first matters in integer arithmetic, as 61 / 100 alone would be 0. With 240 frames
  // this gives 14640 / 100 = 146, the fraction dropped, so the share shown can be slightly under
  // 61 percent.
  const std::int64_t framesWritten = frames * 61 / 100;
  // Presented before exportSheet() builds the sheet below, so the sheet finds the session already
  // exporting.
  session.presentState(app::ExportSession::Exporting{}, ExportProgress{framesWritten, frames, 0.9},
                       destination, settings);
  if (auto done = snapshotSheet(exportSheet(workspace, settings), "22-export-progress", workspace,
                                "Exporting: percentage, time left, progress bar, frames, speed, "
                                "elapsed, and Cancel Export");
      !done)
    return done;

  // File size and elapsed time can't be taken from the sample, so they are constants, which also
  // keeps the picture the same from run to run.
  ExportResult result;
  result.url = destination;
  result.size = size;
  result.frameCount = frames;
  result.durationSeconds = sample.durationSeconds();
  result.fileSize = 7'712'000;
  result.hasAudio = sample.soundtrack.has_value();
  result.elapsedSeconds = 1.18;
  session.presentState(app::ExportSession::Finished{result}, std::nullopt, destination, settings);
  if (auto done = snapshotSheet(exportSheet(workspace, settings), "23-export-done", workspace,
                                "Done: file, folder and details, with Show in Folder, Open and "
                                "Done");
      !done)
    return done;
  // The session goes back to idle while its workspace still exists. After the reset, workspace and
  // session refer to something destroyed and must not be used; the scenes below make their own.
  session.presentState(app::ExportSession::Idle{}, std::nullopt, std::nullopt, std::nullopt);
  made.reset();

  {
    // The encoder refuses frames larger than it can encode: the sample at 5K.
    Project large = sample;
    const PixelSize largeSize{5120, 2880};
    large.sequence.setSize(largeSize);
    auto failing = sampleWorkspace(large, runFolder);
    app::ExportSession& failingSession = failing->workspace().exportSession();
    const ExportError failure = ExportError::writerFailed(fmt::format(
        "The encoder rejected H.264 at {}\u00d7{}.", largeSize.width, largeSize.height));
    // In the words a real failure shows: the session's message and suggestion for the error.
    failingSession.presentState(app::ExportSession::Failed{app::ExportSession::message(failure),
                                                           app::ExportSession::suggestion(failure)},
                                std::nullopt, destination, settings);
    // Kept instead of returned at once, so the session is put back to idle whether or not the
    // picture was made.
    const Outcome failed = snapshotSheet(
        exportSheet(failing->workspace(), settings), "24-export-failed", failing->workspace(),
        "Failed: the encoder's real error, what to try, and Back to Settings");
    failingSession.presentState(app::ExportSession::Idle{}, std::nullopt, std::nullopt,
                                std::nullopt);
    if (!failed) return failed;
  }

  {
    Project moved = sample;
    const auto card = runFolder / "Card 2" / "DCIM";
    // Indexes 4 and 5 are the fifth and sixth photos. Their new folder isn't created here, so both
    // are offline.
    moved.assets.modify(4, [&](MediaAsset& a) { a.path = (card / "Sunrise 005.jpg").string(); });
    moved.assets.modify(5, [&](MediaAsset& a) { a.path = (card / "Sunrise 006.jpg").string(); });
    // One more clip on the sixth photo, so the number of clips using it is one higher than in the
    // sample.
    moved.clips.push_back(plainClip(moved.assets[5].id));
    // The seventh photo is listed too: it is away while the sheet opens and back where it was
    // before the picture, so its row shows it found.
    const std::filesystem::path seventh = moved.assets[6].path;
    const std::filesystem::path away = seventh.string() + ".away";
    std::error_code error;
    // Unlike the edits to the project copy, this touches a file the sample itself points to, so it
    // has to be renamed back before anything else needs it. The asset's path stays unchanged,
    // which is why the photo is found again afterwards.
    std::filesystem::rename(seventh, away, error);
    if (error) return std::unexpected(error.message());
    auto relink = sampleWorkspace(moved, runFolder);
    app::Workspace& relinkWorkspace = relink->workspace();
    // Has to be built between the two renames: before the first the photo wouldn't be missing, and
    // after the second it would be back already.
    auto sheet = std::make_unique<app::RelinkSheet>(relinkWorkspace);
    std::filesystem::rename(away, seventh, error);
    if (error) return std::unexpected(error.message());
    // What the workspace knew of missing files dates from before the photo came back, so it has to
    // look again for the row to change.
    relinkWorkspace.refreshMissingAssets();
    if (auto done = snapshotSheet(std::move(sheet), "25-relink", relinkWorkspace,
                                  "Relink Offline Media: two images offline (where they were "
                                  "expected, clips using them, Locate\u2026), one found; Search "
                                  "Folder\u2026");
        !done)
      return done;
  }

  const auto photos = runFolder / "Photos 4x3";
  // 1600×1200 is 4:3, which differs from the 16:9 sequence and so calls for the banner.
  // hardware_concurrency() may return 0 when the number of cores isn't known, hence the lower
  // limit of 1.
  auto written = SampleMediaGenerator::writeImages(
      photos, 6, {1600, 1200}, false, true, 0.9, SampleMediaGenerator::sampleProjectFirstDate,
      std::max<std::int64_t>(1, std::thread::hardware_concurrency()));
  if (!written) return std::unexpected(SampleMediaGenerator::message(written.error()));
  // Starts from an empty project, since the banner is about a sequence nobody has changed yet.
  auto import = makeWindowlessWorkspace(Project{});
  app::Workspace& importWorkspace = import->workspace();
  bool imported = false;
  importWorkspace.importURLs({photos}, std::nullopt,
                             [&imported](const app::ImportSummary&) { imported = true; });
  // The import reports its end through the callback, so the flag is polled every 10 ms, for up to
  // 60 seconds, before the picture is taken.
  waitUntil([&imported] { return imported; }, std::chrono::seconds(60),
            std::chrono::milliseconds(10));
  return snapshotWorkspace(importWorkspace, "26-match-banner",
                           "Match banner over the monitor after importing 4:3 photos into an "
                           "untouched 16:9 sequence");
}

}  // namespace quorvale::devmodes::snapshots
