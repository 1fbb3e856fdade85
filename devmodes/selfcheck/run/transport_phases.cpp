// The transport on the sample project: moving the playhead, zooming and scrolling, playing in
// real time with the monitor keeping up, shuttling and looping, the timeline following the
// playhead, and a soundtrack that plays in step, pauses, stays silent while shuttling and
// mutes as one step.

#include <cmath>

#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/picture_sampling.hpp"
#include "devmodes/selfcheck/run/fixtures.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"
#include "devmodes/shared/test_tone.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Until the engine has no render in flight or pending; the limit simply ends the wait.
Task<std::expected<void, RunError>> waitForMonitor(RunState& run) {
  // The start function holds a guarded pointer and not the run, so it can tell a workspace that
  // has gone from a live one.
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace](Completion<bool> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    live->playback().waitUntilIdle(Milliseconds{10'000}, [done] { done(true); });
  };
  // The outer wait is one second longer than the engine's own limit, so the engine normally
  // answers first. The result is dropped, and only a lost window or workspace makes this function
  // fail.
  auto waiting = callback<bool>(run.waits, Milliseconds{11'000}, std::move(start));
  (void)co_await std::move(waiting);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return std::expected<void, RunError>();
}

std::int64_t playhead(const RunState& run) {
  return workspaceOf(run).editor().playheadFrame();
}

// A plain function with this signature also fits the command column of the playhead table below.
void goToStart(app::Workspace& workspace) {
  workspace.perform(app::WorkspaceCommand::of(app::WorkspaceCommand::Kind::start));
}

// The sign is the direction: 1 is normal speed forwards, -2 double speed backwards, and 0 is
// stopped.
double rate(const RunState& run) {
  return workspaceOf(run).playback().rate();
}

}  // namespace

// The moves are a chain, each starting where the one before left the playhead: 0, then 0 + 1 = 1,
// 1 + 10 = 11, the next cut at 12, the previous one at 9. Changing or reordering a row shifts the
// values expected after it.
Task<Step> playheadPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Playhead");
  app::Workspace& workspace = workspaceOf(run);
  struct Move {
    std::string_view name;
    void (*command)(app::Workspace&);
    std::int64_t expected;
  };
  // Lambdas without captures convert to function pointers, which lets the table be a constant.
  static constexpr Move moves[] = {
      {"Home → frame 0", goToStart, 0},
      {"→ steps one frame", [](app::Workspace& w) { w.step(1); }, 1},
      {"⇧→ steps ten frames", [](app::Workspace& w) { w.step(10); }, 11},
      {"↓ jumps to the next cut (frame 12)", [](app::Workspace& w) { w.goToNextCut(); }, 12},
      {"↑ jumps to the previous cut (frame 9)", [](app::Workspace& w) { w.goToPreviousCut(); }, 9},
      {"End → last frame (143)", [](app::Workspace& w) { w.goToEnd(); }, 143},
      {"stepping past the end clamps", [](app::Workspace& w) { w.step(10); }, 143},
  };
  // The playhead is read straight after the command with no wait between, so each command has to
  // move it before returning.
  for (const Move& move : moves) {
    move.command(workspace);
    checks.check(move.name, playhead(run) == move.expected);
  }
  co_return Course::goOn;
}

Task<Step> zoomPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Zoom");
  app::Workspace& workspace = workspaceOf(run);
  // A reference to the live state, so the layout read after each command already shows its effect.
  const app::EditorState& editor = workspace.editor();
  workspace.zoomToFit();
  {
    const double width = editor.timelineViewportWidth();
    // Frames run from 0 to 143, so frame 144 marks the right edge of the last one.
    const double end = editor.layout().xOfFrame(144);
    // Half a pixel is allowed for rounding, and the lower bound rejects a timeline drawn far too
    // small. In a viewport 1000 wide the end must lie above 800 and at most at 1000.5.
    checks.check("\\ fits the whole timeline in the viewport",
                 end <= width + 0.5 && end > 0.8 * width, [&editor, width] {
                   return details::realOf("end at ", editor.layout().xOfFrame(144), width);
                 });
  }
  // The starting scale is kept because the viewport's width decides it. One step in must give 1.6
  // times this value, and one step out must return to it.
  const double p0 = editor.layout().pixelsPerFrame;
  workspace.zoomIn();
  checks.check("⌘= zooms in", std::abs(editor.layout().pixelsPerFrame - 1.6 * p0) < 0.000001);
  workspace.zoomOut();
  checks.check("⌘− zooms back out", std::abs(editor.layout().pixelsPerFrame - p0) < 0.000001);
  workspace.zoomTimeline(4, 300);
  // Read after the first zoom, so only the second one, by 1.5 about the same x of 300, is
  // measured. It may shift the position there by less than a hundredth.
  const double under = editor.layout().positionAtX(300);
  workspace.zoomTimeline(1.5, 300);
  checks.check("zoom about the cursor keeps the frame under it",
               std::abs(editor.layout().positionAtX(300) - under) < 0.01);
  workspace.scrollTimeline(120);
  checks.check("scrolling pans the timeline", editor.layout().scrollX > 0);
  // Playback later expects a scroll of zero, which the fitted timeline gives.
  workspace.zoomToFit();
  co_return Course::goOn;
}

// Covers still pictures, real-time play, shuttling, looping and paging, in that order. The
// workspace is fetched again after the waits, because it may have gone during any of them.
Task<Step> playbackPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Playback");
  auto first = waitForMonitor(run);
  if (auto waited = co_await std::move(first); !waited) co_return std::unexpected(waited.error());

  // The monitor must be idle before its picture is sampled, or the brightness could belong to the
  // frame shown earlier.
  goToStart(workspaceOf(run));
  auto atStart = waitForMonitor(run);
  if (auto waited = co_await std::move(atStart); !waited) co_return std::unexpected(waited.error());
  const std::optional<double> b0 = averageBrightness(workspaceOf(run).playback().displayedImage());
  workspaceOf(run).seek(72);
  auto atMiddle = waitForMonitor(run);
  if (auto waited = co_await std::move(atMiddle); !waited)
    co_return std::unexpected(waited.error());
  // Taken only after the last wait of this part, so the reference does not span a suspension.
  app::PlaybackEngine& engine = workspaceOf(run).playback();
  const std::optional<double> b72 = averageBrightness(engine.displayedImage());
  checks.check("the monitor shows rendered frames",
               !engine.displayedImage().isNull() && engine.displayedFrame() == 72);
  // A missing picture gives no brightness, and the check then fails before either value is
  // dereferenced.
  checks.check("frame 0 is black (fade-in) and frame 72 is not",
               b0 && b72 && *b0 < 0.02 && *b72 > 0.2,
               [b0, b72] { return details::luminance(b0, b72); });
  if (const auto size = engine.displayedSize())
    checks.info(fmt::format("monitor render size {}×{} (Auto quality)", size->width, size->height));

  goToStart(workspaceOf(run));
  workspaceOf(run).togglePlay();
  auto playing = pause(run, Milliseconds{2000});
  if (auto paused = co_await std::move(playing); !paused) co_return std::unexpected(paused.error());
  // Read before playback is stopped. Two seconds at 24 fps are 48 frames, and the range of 42 to
  // 54 allows a quarter of a second either way.
  const std::int64_t reached = playhead(run);
  workspaceOf(run).togglePlay();
  const app::PlaybackStats stats = workspaceOf(run).playback().stats();
  checks.check("Space plays in real time (≈48 frames in 2 s at 24 fps)",
               reached >= 42 && reached <= 54,
               [reached] { return details::labelled("reached frame ", reached); });
  checks.check("Space stops", !workspaceOf(run).playback().isPlaying());
  checks.check("the monitor kept up with the clock while playing",
               stats.dueFrames > 0 && stats.presentedFrames > 0);
  // With no renders the average is zero instead of a division by zero. For example, 0.24 seconds
  // over 48 renders give 5 ms.
  const double averageMs =
      stats.renders > 0 ? stats.renderSeconds / static_cast<double>(stats.renders) * 1000 : 0.0;
  checks.info(fmt::format(
      "sample project, 2 s at 24 fps: {} frames due, {} presented ({} dropped), {} renders, {:.1f} "
      "ms average render",
      stats.dueFrames, stats.presentedFrames, stats.droppedFrames(), stats.renders, averageMs));
  checks.check("the timeline follows the playhead (fit: no scroll needed)",
               workspaceOf(run).editor().layout().scrollX == 0);

  // From here to the stop there is no wait, so playback time cannot blur the values. The rate goes
  // 1, 2, -1, -2, 0: reversing from double speed starts at normal speed backwards and does not
  // step down through 1.
  workspaceOf(run).goToEnd();
  workspaceOf(run).shuttleForward();
  checks.check("L at the end of a non-looping timeline starts from the beginning",
               playhead(run) == 0 && rate(run) == 1);
  workspaceOf(run).shuttleForward();
  checks.check("L again doubles the speed", rate(run) == 2);
  workspaceOf(run).shuttleReverse();
  checks.check("J plays backwards at 1×", rate(run) == -1);
  workspaceOf(run).shuttleReverse();
  checks.check("J again: −2×", rate(run) == -2);
  workspaceOf(run).stopPlayback();
  checks.check("K stops", rate(run) == 0);

  workspaceOf(run).toggleLoopPlayback();
  // From frame 130, 14 frames are left, about 0.6 seconds. One second plays 24, so the playhead
  // should be near 130 + 24 - 144 = 10. Without a wrap it would stay at 130 or later, outside the
  // accepted range.
  workspaceOf(run).seek(130);
  workspaceOf(run).togglePlay();
  auto looping = pause(run, Milliseconds{1000});
  if (auto paused = co_await std::move(looping); !paused) co_return std::unexpected(paused.error());
  const std::int64_t wrapped = playhead(run);
  workspaceOf(run).togglePlay();
  // Loop is switched off again, so the parts after this one run without it.
  workspaceOf(run).toggleLoopPlayback();
  checks.check("with loop on, playback wraps to the start", wrapped >= 1 && wrapped <= 129,
               [wrapped] { return details::labelled("playhead ", wrapped); });

  // Enlarged eight times from the fit, the timeline no longer fits the viewport, so playing on
  // from the start must scroll it.
  workspaceOf(run).zoomTimeline(8, 0);
  goToStart(workspaceOf(run));
  workspaceOf(run).togglePlay();
  auto paging = pause(run, Milliseconds{1500});
  if (auto paused = co_await std::move(paging); !paused) co_return std::unexpected(paused.error());
  workspaceOf(run).togglePlay();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  {
    const app::EditorState& editor = workspaceOf(run).editor();
    // The playhead's place is measured in the viewport, so it is visible from 0 up to the
    // viewport's width. The scroll must also be above zero, since a playhead that never left the
    // first page would be visible too.
    const double x = editor.layout().xOfFrame(editor.playheadFrame());
    checks.check("zoomed in, the timeline pages to keep the playhead visible",
                 editor.layout().scrollX > 0 && x >= 0 && x <= editor.timelineViewportWidth(),
                 [x] { return details::labelled("x ", x); });
  }
  workspaceOf(run).zoomToFit();
  co_return Course::goOn;
}

// The tone file must be written and set, and its waveform finished, before playback is tested.
// Setting and drawing both answer through callbacks, which are turned into awaited tasks with a
// limit of 20 seconds each.
Task<Step> soundtrackPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Soundtrack");
  const std::filesystem::path tone = run.runFolder / "tone.caf";
  if (auto written = writeTestTone(tone, 8); !written)
    co_return std::unexpected(RunError::failed(written.error()));

  QPointer<app::Workspace> workspace = run.workspace;
  auto setting = [workspace, tone](Completion<bool> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    // Both outcomes call `done`, so a failed import ends the wait at once with its own message
    // instead of running into the limit.
    live->setSoundtrack(tone, [done](std::expected<void, MediaImporter::SoundtrackFailure> set) {
      if (set) {
        done(true);
      } else {
        done(std::unexpected(RunError::failed(MediaImporter::message(set.error()))));
      }
    });
  };
  auto settingTask = callback<bool>(run.waits, Milliseconds{20'000}, std::move(setting));
  if (auto set = co_await std::move(settingTask); !set) co_return std::unexpected(set.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  // The volume goes to zero but the soundtrack is not muted, so its player still runs and its
  // position can be compared with the playhead.
  workspaceOf(run).apply(QStringLiteral("Silence for the test"), [](Project& project) {
    if (project.soundtrack) project.soundtrack->volume = 0.0;
  });
  auto waveform = [workspace](Completion<bool> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    live->waitForWaveform([done] { done(true); });
  };
  auto waveformTask = callback<bool>(run.waits, Milliseconds{20'000}, std::move(waveform));
  if (auto drawn = co_await std::move(waveformTask); !drawn)
    co_return std::unexpected(drawn.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check(
      "a soundtrack can be set and its waveform generated",
      workspaceOf(run).project().soundtrack.has_value() && workspaceOf(run).waveform().has_value());

  // Frame 24 is one second in. After 0.8 seconds of play the playhead should be near frame 43,
  // about 1.8 seconds, and the audio within 0.1 seconds of it.
  workspaceOf(run).seek(24);
  workspaceOf(run).togglePlay();
  auto playing = pause(run, Milliseconds{800});
  if (auto paused = co_await std::move(playing); !paused) co_return std::unexpected(paused.error());
  app::SoundtrackPlayer& player = workspaceOf(run).playback().soundtrack();
  // The player's state, the playhead and the audio time are read together while playback still
  // runs, since stopping it pauses the audio. A missing player gives no time and fails the check.
  const bool wasPlaying = player.isPlaying();
  const double expected = workspaceOf(run).sequence().frameRate.secondsForFrames(
      workspaceOf(run).editor().playheadFrame());
  const std::optional<double> audio = player.hasPlayer() ? player.currentTime() : std::nullopt;
  workspaceOf(run).togglePlay();
  checks.check("the soundtrack plays slaved to the playhead",
               wasPlaying && audio && std::abs(*audio - expected) < 0.1,
               [audio, expected] { return details::audioVersusPlayhead(audio, expected); });
  checks.check("audio pauses when playback stops", !player.isPlaying());

  // From a stop, the first call plays at normal speed and the second doubles it.
  workspaceOf(run).shuttleForward();
  workspaceOf(run).shuttleForward();
  auto shuttling = pause(run, Milliseconds{300});
  if (auto paused = co_await std::move(shuttling); !paused)
    co_return std::unexpected(paused.error());
  checks.check("audio is silent while shuttling at 2×",
               !workspaceOf(run).playback().soundtrack().isPlaying());
  workspaceOf(run).stopPlayback();
  workspaceOf(run).toggleSoundtrackMute();
  {
    const auto& soundtrack = workspaceOf(run).project().soundtrack;
    // The soundtrack is tested before its mute flag is read. The undo name shows that the mute is
    // the latest step, which the single undo below then takes back.
    checks.check("the soundtrack can be muted (one undo step)",
                 soundtrack && soundtrack->muted && undoName(run) == "Mute Soundtrack");
  }
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
