/*
 * Carries the snapshot run from preparing the output folder to the live-switch checks, and stops
 * at the first stage that returns an error. The sample project is made once and handed to the
 * later stages, while its workspace stays open through several scenes, so selections, transitions
 * and layouts set for one carry into the next. The bin's view mode lives in the shared preferences
 * and reaches across workspaces. For both reasons the order of the scenes is part of what they
 * show.
 */
#include "devmodes/snapshots/snapshot_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "app/bin/media_bin_panel.hpp"
#include "app/panels/timeline_panel.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/test_environment.hpp"
#include "app/workspace/workspace.hpp"
#include "core/media/media_importer.hpp"
#include "core/model/project_template.hpp"
#include "core/model/sequence_preset.hpp"
#include "core/sample/sample_media_generator.hpp"
#include "core/timeline/clip_ops.hpp"
#include "devmodes/shared/test_tone.hpp"
#include "devmodes/shared/timeline_draw_benchmark.hpp"
#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/scene_support.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

std::int64_t processorCount() {
  // hardware_concurrency() may return 0 when the number is unknown; callers then get 1.
  return std::max<std::int64_t>(1, std::thread::hardware_concurrency());
}

// The width is fixed, so only the height passed in follows the text size.
Outcome snapshotTimeline(app::Workspace& workspace, const std::string& name, int height,
                         const std::string& description) {
  auto panel = std::make_unique<app::TimelinePanel>(&workspace);
  panel->setActive(true);
  return snapshot(std::move(panel), name, {1400, height}, false, {&workspace}, description);
}

Outcome snapshotBin(app::Workspace& workspace, const std::string& name, QSize size,
                    const std::string& description) {
  return snapshot(std::make_unique<app::MediaBinPanel>(workspace), name, size, false, {&workspace},
                  description);
}

// Puts the sample and its tone into the run folder. The tone must be on disk before the importer
// reads it, and the first step to fail ends the work with its own message.
std::expected<Project, std::string> makeSampleWithTone(const std::filesystem::path& runFolder) {
  auto made = SampleMediaGenerator::makeSampleProject(runFolder / "Sample", 48,
                                                      SampleMediaGenerator::defaultSize);
  if (!made) return std::unexpected(SampleMediaGenerator::message(made.error()));
  const auto tone = runFolder / "tone.caf";
  if (auto written = writeTestTone(tone, 5); !written) return std::unexpected(written.error());
  auto soundtrack = MediaImporter::importSoundtrack(tone);
  if (!soundtrack) return std::unexpected(MediaImporter::message(soundtrack.error()));
  made->soundtrack = *soundtrack;
  return std::move(*made);
}

// The 2,000-clip workspace's drawing at three zooms and its live trimming, printed between
// scenes 08 and 09.
struct DrawFigures {
  // All three are in seconds and become milliseconds only when printed.
  double fit = 0;
  double zoomed = 0;
  double dense = 0;
};

double drawMedian(app::Workspace& workspace) {
  // 50 is the count the printed line names. The width starts from the 1400 of the timeline
  // captures and shrinks as the text size grows.
  return benchmarkTimelineDraw(workspace, 50, 1400 - textScaled(64) - 1, 240);
}

// Each figure is measured under the layout in force at that moment, so a draw measurement has to
// stay between its own layout and the next one. The workspace belongs to this function and is gone
// before the caller goes on.
Outcome manyClipScenes(const std::filesystem::path& runFolder, int timelineHeight) {
  auto project = makeManyPhotoProject(2000, runFolder / "Many");
  if (!project) return std::unexpected(project.error());
  auto many = makeWindowlessWorkspace(std::move(*project));
  app::Workspace& workspace = many->workspace();
  // Both ends count, so 400 to 699 is the 300 clips the captions speak of; the selection lasts
  // through scene 09.
  workspace.selectClips(clipIDs(workspace.project(), 400, 699));
  workspace.playback().seek(workspace.project().totalFrames() / 3);
  if (auto done = snapshotTimeline(workspace, "07-timeline-2000-fit", timelineHeight,
                                   "2,000 clips zoomed to fit: plain blocks, 300 selected");
      !done)
    return done;
  DrawFigures figures;
  figures.fit = drawMedian(workspace);

  // The lane starts sixteen clips before the thousandth, so that clip stands near its middle.
  TimelineLayout zoomed;
  zoomed.pixelsPerFrame = 20;
  // The scroll offset is a frame number times the zoom: a clip starting at frame 100 would give
  // 2,000. Index 999 is the thousandth clip.
  zoomed.scrollX =
      static_cast<double>(workspace.index().startFrame(999 - 16)) * zoomed.pixelsPerFrame;
  zoomed.leadingInset = 10;
  workspace.editor().setLayout(zoomed);
  if (auto done = snapshotTimeline(
          workspace, "08-timeline-2000-zoomed", timelineHeight,
          "2,000 clips zoomed in around clip 1,000: only visible clips drawn, with thumbnails");
      !done)
    return done;
  figures.zoomed = drawMedian(workspace);

  TimelineLayout dense;
  dense.pixelsPerFrame = 1.2;
  // 1080 ÷ 1.2 puts the left edge at frame 900. This layout is measured first and then stays in
  // place for scene 09.
  dense.scrollX = 1080;
  dense.leadingInset = 10;
  workspace.editor().setLayout(dense);
  figures.dense = drawMedian(workspace);
  std::printf(
      "timeline draw, 2000 clips: fit (all visible) %.2f ms \u00b7 1.2 pt/frame (~1,100 visible) "
      "%.2f ms \u00b7 zoomed with thumbnails %.2f ms (median of 50)\n",
      figures.fit * 1000, figures.dense * 1000, figures.zoomed * 1000);
  // The trim is cancelled inside, so scene 09 still shows the clips at their own lengths.
  const TrimFigures trim = benchmarkLiveTrim(workspace, 1000);
  std::printf("live trim step, 2000 clips: median %.2f ms, max %.2f ms (60 steps)\n",
              trim.median * 1000, trim.max * 1000);

  // Stays set after this function returns; the run goes back to the grid before the inspector
  // scenes.
  app::Preferences::shared().setBinViewMode(app::BinViewMode::list);
  return snapshotWorkspace(workspace, "09-workspace-2000",
                           "Workspace with 2,000 clips: bin as list (narrow columns), timeline at "
                           "1.2 pt/frame as plain blocks, 300 clips selected");
}

// Scene 02: the sample project opened into an untitled workspace, as the welcome does.
Outcome sampleScene(const Project& sample, app::Workspace& workspace) {
  workspace.replaceProject(sample, QStringLiteral("Open Sample"));
  // Taken from the workspace's project, hence after the replacement. The default transition is
  // applied to this selection, so it must come before the next one, whose indices 20 to 22 are
  // clips 21 to 23 in the caption.
  workspace.selectClips(clipIDs(workspace.project(), 10, 12));
  workspace.applyDefaultTransition();
  workspace.selectClips(clipIDs(workspace.project(), 20, 22));
  workspace.playback().seek(64);
  workspace.editor().setActivePanel(app::WorkspacePanel::timeline);
  return snapshotWorkspace(
      workspace, "02-workspace-sample",
      "Sample timelapse loaded: 48 clips, soundtrack waveform, three dissolves, clips 21\u201323 "
      "selected, playhead at frame 64");
}

}  // namespace

TrimFigures benchmarkLiveTrim(app::Workspace& workspace, std::size_t clipIndex) {
  // The index is not checked here: the caller must pass one below the number of clips. The steps
  // then address the clip by its id.
  const Uuid target = workspace.project().clips[clipIndex].id;
  workspace.beginTrim();
  std::vector<double> times;
  for (int i = 0; i < 60; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // The length runs 2, 3 … 8 and starts again at 2 (step 7), so each step after the first asks
    // for a length other than the one before.
    workspace.trimClip(target, 2 + (i % 7));
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double>(end - start).count());
  }
  workspace.cancelTrim();
  std::sort(times.begin(), times.end());
  // With 60 sorted times, index 30 is the 31st, the upper middle one, and the last is the longest.
  return {times[times.size() / 2], times.back()};
}

std::expected<Project, std::string> makeManyPhotoProject(std::int64_t count,
                                                         const std::filesystem::path& folder) {
  auto files = SampleMediaGenerator::writeImages(folder, count, {320, 180}, false, true, 0.7,
                                                 SampleMediaGenerator::sampleProjectFirstDate,
                                                 processorCount());
  if (!files) return std::unexpected(SampleMediaGenerator::message(files.error()));
  const auto& hd = SequencePreset::hd1080();
  Project project = makeProject(ProjectTemplate::stopMotion, hd.width, hd.height);
  const ImportResult imported = MediaImporter::importImages(
      *files, {}, Date::now(), std::max<std::int64_t>(4, processorCount()));
  // The assets go in before the clips that refer to them by id. The ids are collected in import
  // order, which is the order they are appended in.
  ClipOps::addAssets(imported.assets, project);
  std::vector<Uuid> ids;
  for (const MediaAsset& asset : imported.assets) ids.push_back(asset.id);
  ClipOps::appendClips(ids, project);
  return project;
}

Outcome run(const std::filesystem::path& output, const app::TestEnvironment& environment) {
  std::error_code error;
  // A folder that already exists is no error here, so a run can write into an earlier one.
  std::filesystem::create_directories(output, error);
  if (error) return std::unexpected(error.message());
  // Catches a path that exists but is no folder, should the call above have let it pass.
  if (!std::filesystem::is_directory(output))
    return std::unexpected(std::make_error_code(std::errc::not_a_directory).message());
  // Must be set before the first scene: the capture calls are given a name but no folder.
  SnapshotOutput::shared().directory = output;
  const std::filesystem::path runFolder = environment.temporaryDirectory();
  app::Preferences& preferences = app::Preferences::shared();

  {
    // The inner block ends this workspace before the sample is made.
    auto empty = makeWindowlessWorkspace(Project{});
    if (auto done = snapshotWorkspace(
            empty->workspace(), "01-workspace-empty",
            "Fresh untitled document: empty bin, monitor, inspector and timeline");
        !done)
      return done;
  }

  auto sample = makeSampleWithTone(runFolder);
  if (!sample) return std::unexpected(sample.error());

  // Held by pointer so that it can be ended early with reset(); scenes 05 and 06 still use what
  // scene 02 set up in it.
  auto sampleWorkspace = makeWindowlessWorkspace(Project{});
  app::Workspace& workspace = sampleWorkspace->workspace();
  if (auto done = sampleScene(*sample, workspace); !done) return done;

  // Being set is enough, whatever the value. Scenes 01 and 02 are taken by now; the onboarding
  // scenes and the index follow, and the live-switch checks are left out.
  if (std::getenv("QUORVALE_SNAPSHOTS_M3_ONLY") != nullptr) {
    sampleWorkspace.reset();
    if (auto done = onboardingScenes(*sample, runFolder); !done) return done;
    return writeIndex(output);
  }

  {
    // A copy, so the extra clip and the missing photo stay out of the workspace that the timeline
    // scenes use.
    Project binProject = workspace.project();
    // A second clip of the second asset gives the "used twice" badge.
    binProject.clips.push_back(plainClip(binProject.assets[1].id));
    std::vector<MediaAsset> assets = binProject.assets.toVector();
    // Inserted at index 2, which moves the later assets up by one: the asset selected below as
    // number 4 was number 3 in the sample. The second asset keeps its place.
    assets.insert(assets.begin() + 2,
                  MediaAsset(Uuid::random(), (runFolder / "Missing" / "Beach 07.jpg").string(),
                             std::nullopt, std::nullopt, 4032, 3024, 3'400'000, std::nullopt,
                             std::nullopt, Date::now(), std::nullopt));
    binProject.assets.assign(std::move(assets));
    auto bin = makeWindowlessWorkspace(binProject);
    app::Workspace& binWorkspace = bin->workspace();
    binWorkspace.editor().setBinSelection(
        {binProject.assets[4].id, binProject.assets[5].id, binProject.assets[6].id});
    binWorkspace.editor().setActivePanel(app::WorkspacePanel::bin);
    preferences.setBinViewMode(app::BinViewMode::grid);
    if (auto done = snapshotBin(binWorkspace, "03-bin-grid", {380, 620},
                                "Bin grid: thumbnails, usage badges (Sunrise 002 used twice), an "
                                "offline item, three selected");
        !done)
      return done;
    // Only the preference changes; the workspace and its three selected items are the same as in
    // scene 03.
    preferences.setBinViewMode(app::BinViewMode::list);
    if (auto done = snapshotBin(binWorkspace, "04-bin-list", {520, 620},
                                "Bin list: name and dimensions, size, date taken, uses; offline "
                                "name in red");
        !done)
      return done;
  }

  preferences.setBinViewMode(app::BinViewMode::grid);
  const int timelineHeight = textScaled(300);
  workspace.zoomToFit();
  if (auto done = snapshotTimeline(
          workspace, "05-timeline-fit", timelineHeight,
          "Timeline zoomed to fit: 48 clips, dissolve badges, waveform lane, selection outline");
      !done)
    return done;
  TimelineLayout close;
  close.pixelsPerFrame = 34;
  // 884 ÷ 34 puts the left edge at frame 26.
  close.scrollX = 884;
  close.leadingInset = 10;
  workspace.editor().setLayout(close);
  // Index 11 lies within the clips 10 to 12 that scene 02 gave the default transition.
  workspace.selectTransition(11);
  if (auto done = snapshotTimeline(workspace, "06-timeline-zoomed", timelineHeight,
                                   "Timeline zoomed in (34 pt/frame): thumbnails with names, "
                                   "dissolve badges, one selected (amber)");
      !done)
    return done;

  if (auto done = manyClipScenes(runFolder, timelineHeight); !done) return done;
  // Ends the sample's workspace; the later stages get the project value instead.
  sampleWorkspace.reset();

  preferences.setBinViewMode(app::BinViewMode::grid);
  if (auto done = inspectorScenes(*sample, runFolder); !done) return done;
  if (auto done = onboardingScenes(*sample, runFolder); !done) return done;
  // Written before the switch checks, so a failing check still leaves the pictures with their
  // index. An error in an earlier stage returns without one.
  if (auto done = writeIndex(output); !done) return done;
  return checkLiveSwitches(*sample);
}

}  // namespace quorvale::devmodes::snapshots
