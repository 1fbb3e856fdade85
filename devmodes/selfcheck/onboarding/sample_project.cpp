/*
 * Takes the sample project through its whole use: it opens in an emptied window, plays, exports to
 * a movie that is read back, and opens a second time beside existing work. The steps build on each
 * other, since the export and the second opening need the clips the first one left. Wrong results
 * become failed checks and the stage goes on where it can; a lost window or a failed wait ends it
 * with an error. After each longer wait the window is checked before the workspace is used again.
 */
#include "devmodes/selfcheck/onboarding/sample_project.hpp"

#include <cmath>

#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/model/export_preset.hpp"
#include "devmodes/selfcheck/harness/app_documents.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/movie_probe.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Brings paths to one form so they can be compared as text. weakly_canonical resolves links in the
// part that exists and accepts a missing rest; on an error the path is only tidied. Trailing
// slashes go, so "/tmp/run/" becomes "/tmp/run", but a lone "/" stays.
std::string canonicalText(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) resolved = path.lexically_normal();
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The slash test stops a folder from matching a sibling with a longer name: for "/tmp/run", the
// path "/tmp/run2/a" has '2' at index 8 and is rejected. The folder itself doesn't count as
// inside.
bool liesIn(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The sample opened on the workspace; false when it didn't come back in time.
Task<std::expected<bool, RunError>> openSample(RunState& run) {
  // A guarded pointer, so a workspace destroyed before the start runs is noticed and the wait ends
  // with an error.
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace](Completion<bool> done) {
    if (workspace.isNull()) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    app::WelcomeFlow::of(*workspace).openSampleProject([done] { done(true); });
  };
  auto opening = callback<bool>(run.waits, workLimit, std::move(start));
  auto opened = co_await std::move(opening);
  if (!opened)
    co_return std::unexpected(timedOutWaitingFor(run, "the sample project", opened.error()));
  co_return true;
}

// Finds the controller's window that belongs to the workspace and closes it; without a match
// nothing happens. It returns right after closing, because the list being walked may change with
// it.
void closeWindowOf(RunState& run, app::Workspace* workspace) {
  QWidget* window = app::WorkspaceRegistry::shared().window(workspace);
  for (app::MainWindow* open : run.controller.windows()) {
    if (open != window) continue;
    open->undoStack().setClean();
    open->close();
    return;
  }
}

}  // namespace

// The run folder must itself lie in the temporary folder, then every path in the run folder. An
// empty list passes, so the caller has to rule it out.
bool generatedInRunFolder(const std::vector<std::string>& paths,
                          const std::filesystem::path& folder,
                          const std::filesystem::path& temporary) {
  const std::string expected = canonicalText(folder);
  const std::string temp = canonicalText(temporary);
  if (!liesIn(expected, temp)) return false;
  return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
    return liesIn(canonicalText(path), expected);
  });
}

StageTask checkSampleProject(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Sample project from Help");
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  // An empty project lets the sample open in this window; the second opening below finds work here
  // and needs a new one.
  workspaceOf(run).replaceProject(Project{}, QStringLiteral("Empty for Sample"));
  auto opening = openSample(run);
  auto opened = co_await std::move(opening);
  if (!opened) co_return std::unexpected(opened.error());
  co_await sleep(run.waits, settleTime);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  app::Workspace& workspace = workspaceOf(run);
  const app::TimelineSummary timeline = workspace.timeline();
  // 144 frames over 48 clips is 3 frames a clip, or 6 seconds at 24 fps. The single live workspace
  // shows that no second window was opened.
  checks.check(
      "Open Sample Project fills an empty window with the timelapse: 48 clips, 144 frames at 24 "
      "fps",
      *opened && timeline.count == 48 && timeline.totalFrames == 144 &&
          workspace.sequence().frameRate == FrameRate(24, 1) && liveWorkspaces().size() == 1,
      [&] {
        return details::twoCounts(timeline.count, " clips", timeline.totalFrames, " frames");
      });
  std::vector<std::string> paths;
  for (const MediaAsset& asset : workspace.project().assets) paths.push_back(asset.path);
  checks.check("\u2026generated into the run's own folder, not Application Support",
               !paths.empty() && generatedInRunFolder(paths, app::WelcomeFlow::sampleFolder(),
                                                      std::filesystem::temp_directory_path()));

  // Starts from a known state: stopped and at frame 0, so the toggle begins playback and the
  // playhead counts only this run.
  workspace.playback().stop();
  workspace.playback().seek(0);
  workspace.togglePlay();
  co_await sleep(run.waits, Milliseconds{1000});
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  workspaceOf(run).togglePlay();
  const std::int64_t playhead = workspaceOf(run).editor().playheadFrame();
  const std::int64_t presented = workspaceOf(run).playback().stats().presentedFrames;
  // One second at 24 fps is about 24 frames. Asking for 13, just over half, leaves room for a slow
  // start.
  checks.check("it plays", playhead >= 13 && presented >= 1,
               [&] { return formatted("playhead {}, presented {}", playhead, presented); });

  ExportSettings settings = quorvale::settings(ExportPreset::matchSequence);
  // Half scale makes the export's 960 × 540 from a 1920 × 1080 sequence.
  settings.scale = 0.5;
  const std::filesystem::path movie = run.runFolder / "Sample.mp4";
  workspaceOf(run).exportMovie(settings, movie);
  auto exporting = waitForExport(run, "the export of Sample.mp4", exportLimit);
  if (auto exported = co_await std::move(exporting); !exported)
    co_return std::unexpected(exported.error());
  auto reading = probe(run.waits, movie, shortWorkLimit);
  const auto read = co_await std::move(reading);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  if (!read) {
    // With no movie to describe, the export's phase is the detail that tells why.
    const std::string phase = exportPhaseText(workspaceOf(run).exportSession().phase());
    checks.check("the sample's export reads back", false, [&phase] { return phase; });
  } else {
    checks.check("\u2026and exports: H.264, 960 \u00d7 540, 24 fps, 144 frames",
                 read->codec == "avc1" && read->width == 960 && read->height == 540 &&
                     std::fabs(read->fps - 24.0f) < 0.01f && read->frames == 144,
                 [&read] { return read->description(); });
  }

  // Counted before the second opening, so that exactly one more window can be asked for
  // afterwards.
  const std::size_t documents = run.controller.windows().size();
  auto again = openSample(run);
  if (auto reopened = co_await std::move(again); !reopened)
    co_return std::unexpected(reopened.error());
  // openSample only tells that the opening finished, not where, so the new workspace is found as
  // one other than the run's own.
  auto appearing = watchForNewWorkspace(run.waits, {run.workspace.data()});
  const auto appeared = co_await std::move(appearing);
  if (!appeared) co_return std::unexpected(appeared.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  constexpr std::string_view newWindow =
      "when the window already has work, the sample opens in a new window";
  app::Workspace* other = appeared->data();
  // Without a new window there is nothing to close. The failure is recorded and the stage ends
  // normally, with the export session reset as on the full path.
  if (other == nullptr) {
    checks.check(newWindow, false);
    workspaceOf(run).exportSession().reset();
    co_return StageResult{};
  }
  // The last condition shows that the first window kept its 48 clips and the sample was neither
  // added to them nor put in their place.
  checks.check(newWindow, other->timeline().count == 48 &&
                              run.controller.windows().size() == documents + 1 &&
                              workspaceOf(run).timeline().count == 48);
  closeWindowOf(run, other);
  // Closing may take a while, so this waits up to 5 seconds for the run's workspace to be the only
  // one left for the next stage.
  auto closing = watchFor(
      run.waits, [] { return liveWorkspaces().size() == 1; }, Milliseconds{5000});
  if (auto closed = co_await std::move(closing); !closed) co_return std::unexpected(closed.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  workspaceOf(run).exportSession().reset();
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
