// The end of a pass: five seconds of playback, then an H.264 export with the process's memory
// watched while it runs.

#include <fmt/format.h>

#include <system_error>

#include "core/model/export_preset.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/perf/perf_tools.hpp"
#include "devmodes/selfcheck/perf/performance_pass.hpp"
#include "devmodes/selfcheck/perf/playback_figures.hpp"

namespace quorvale::devmodes::perf {

namespace fs = std::filesystem;
using selfcheck::Milliseconds;
using selfcheck::RunError;
using selfcheck::Task;

namespace {

// Passed to the engine as its own limit; the wait around it gets one second more.
constexpr Milliseconds idleLimit{10'000};

// The phase a run that did not finish ended in, as the failed check shows it.
std::string phaseText(const app::ExportSession::Phase& phase) {
  if (std::holds_alternative<app::ExportSession::Idle>(phase)) return "idle";
  if (std::holds_alternative<app::ExportSession::Exporting>(phase)) return "exporting";
  if (std::holds_alternative<app::ExportSession::Cancelling>(phase)) return "cancelling";
  if (const auto* failed = std::get_if<app::ExportSession::Failed>(&phase)) {
    return selfcheck::caseText("failed",
                               {selfcheck::field("message", failed->message.toStdString()),
                                selfcheck::field("suggestion", failed->suggestion.toStdString())});
  }
  // Reached when none of the phases above matched. The caller below handles a finished export
  // before it asks for this text.
  return "finished";
}

// Fractions are kept: 1500 ms becomes "1.5".
std::string secondsText(Milliseconds limit) {
  return fmt::format("{}", static_cast<double>(limit.count()) / 1000.0);
}

// Waits until the engine has no render in flight or waiting, at most 10 s; reaching the limit
// is no failure.
Task<StepResult> waitForIdleEngine(Pass& pass) {
  QPointer<app::PlaybackEngine> engine = &pass.space().playback();
  auto start = [engine](selfcheck::Completion<bool> done) {
    app::PlaybackEngine* live = engine.data();
    // Completing at once avoids sitting out the limit for an engine that is gone; the check after
    // the wait then looks for the loss.
    if (live == nullptr) return done(true);
    // An engine that goes away with its window never reports; the wait ends with it.
    QObject::connect(live, &QObject::destroyed, [done] { done(true); });
    // The connection above stays in place after this reports, so done can be called a second time
    // when the engine is destroyed.
    live->waitUntilIdle(std::chrono::duration_cast<std::chrono::milliseconds>(idleLimit),
                        [done] { done(true); });
  };
  // The outer limit is 11 s against the engine's 10 s, which leaves the engine time to report
  // first.
  auto waiting =
      selfcheck::callback<bool>(pass.waits, idleLimit + Milliseconds{1000}, std::move(start));
  const auto idle = co_await std::move(waiting);
  if (auto gone = pass.lost()) co_return std::unexpected(*gone);
  // An interruption ends the step, but any other error, such as a timeout, is dropped and the
  // measurement goes ahead.
  if (!idle && idle.error().kind == RunError::Kind::interrupted)
    co_return std::unexpected(idle.error());
  co_return StepResult{};
}

}  // namespace

// Plays the project from frame 0 at Auto quality for the configured time and prints the figures.
// It adds no check; it fails only if the idle wait fails, the pass is lost or the run is
// interrupted.
Task<StepResult> measurePlayback(Pass& pass) {
  app::Workspace& workspace = pass.space();
  workspace.clearSelection();
  updateWindow(pass.view());
  workspace.preferences().setMonitorQuality(app::MonitorQuality::auto_);
  app::PlaybackEngine& engine = workspace.playback();
  engine.requestFrame(workspace.editor().playheadFrame(), true);
  engine.stop();
  engine.seek(0);
  {
    // Renders still pending from the requests above would otherwise overlap the measured playback.
    auto waiting = waitForIdleEngine(pass);
    if (auto idle = co_await std::move(waiting); !idle) co_return std::unexpected(idle.error());
  }
  // From here on the workspace is fetched from the pass again instead of through the reference
  // taken before the wait.
  pass.space().togglePlay();
  co_await selfcheck::sleep(pass.waits, pass.options.playTime);
  if (auto gone = pass.lost()) co_return std::unexpected(*gone);
  if (pass.waits.interrupted()) co_return std::unexpected(RunError::interrupted());
  // A project shorter than the wait has stopped at its end by itself; toggling it then would
  // start it again.
  if (pass.space().playback().isPlaying()) pass.space().togglePlay();

  const PlaybackFigures figures = figuresOf(pass.space().playback().stats());
  pass.checks.info(fmt::format(
      "playback, 5 s at 24 fps (1 image per frame, Auto {}): {} frames due, {} presented "
      "({:.0f}%), {:.1f} ms average render",
      pass.space().playback().renderSize().description(), figures.due, figures.presented,
      figures.percent, figures.averageRenderMs));
  co_return StepResult{};
}

// Calls start, samples memory until the session is no longer busy, then reports and resets it. A
// failed or overlong export becomes a failed check, while the step itself still succeeds; errors
// are kept for interruption, a lost session or a failed wait for cancellation. The movie path is a
// reference used after suspensions, so the caller must keep it alive until the task ends.
Task<StepResult> watchExport(Pass& pass, app::ExportSession& session, std::function<void()> start,
                             const fs::path& movie) {
  QPointer<app::ExportSession> watched = &session;
  const double before = memoryFootprintMB();
  // Starting from the first reading means the peak is never below the footprint before the export.
  double peak = before;
  const double started = now();
  const double limit = static_cast<double>(pass.options.exportLimit.count()) / 1000.0;
  start();
  bool overran = false;
  // If start leaves the session idle, the body never runs and the phase is reported straight away.
  for (app::ExportSession* live = &session; live->isBusy();) {
    if (now() - started >= limit) {
      overran = true;
      break;
    }
    // The peak covers only these samples, so a spike between two of them goes unseen. With 300 MB
    // before and samples of 420 and 380, it is 420.
    const double sample = memoryFootprintMB();
    co_await selfcheck::sleep(pass.waits, pass.options.exportPollInterval);
    if (pass.waits.interrupted()) co_return std::unexpected(RunError::interrupted());
    peak = std::max(peak, sample);
    // The session may have been destroyed during the sleep, so the pointer is renewed before the
    // loop condition uses it.
    live = watched.data();
    if (live == nullptr) co_return std::unexpected(RunError::gone("the export session"));
  }
  // Taken before any cancelling. The end is noticed only at a poll, so the time can include up to
  // about one poll interval of waiting.
  const double seconds = now() - started;

  const std::string sentence = pass.sentence("clips export");
  if (overran) {
    // An export that never ends would hold the run forever: it is stopped and reported.
    session.cancel();
    auto stopped = selfcheck::pollUntil(
        pass.waits,
        [watched] {
          // A vanished session also ends the poll; the null test after it tells that case from a
          // session that stopped.
          const app::ExportSession* live = watched.data();
          return live == nullptr || !live->isBusy();
        },
        pass.options.exportPollInterval, pass.options.cancelLimit);
    if (auto ended = co_await std::move(stopped); !ended) co_return std::unexpected(ended.error());
    if (watched.isNull()) co_return std::unexpected(RunError::gone("the export session"));
    pass.checks.checkText(
        sentence, false,
        fmt::format("still exporting after {} s", secondsText(pass.options.exportLimit)));
  } else if (const auto* finished = std::get_if<app::ExportSession::Finished>(&session.phase())) {
    const std::int64_t frames = finished->result.frameCount;
    // As an example, 240 frames in 8.0 s print as 30 fps; a time of zero prints 0 instead of
    // dividing by it.
    pass.checks.info(fmt::format(
        "export H.264 1080p24: {} frames in {:.1f} s = {:.0f} fps; memory footprint {:.0f} MB "
        "before, peak {:.0f} MB",
        frames, seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0, before, peak));
    // Each image fills one frame, so a complete movie has as many frames as the pass has images.
    pass.checks.check(sentence + " completely", frames == pass.size);
  } else {
    pass.checks.checkText(sentence, false, phaseText(session.phase()));
  }
  // The reset comes last because the finished result and the phase text are read from the
  // session's phase.
  session.reset();
  std::error_code ignored;
  // The error_code overload reports failure without throwing, so a movie that was never written
  // does not end the step.
  fs::remove(movie, ignored);
  co_return StepResult{};
}

Task<StepResult> timeExport(Pass& pass) {
  const fs::path movie = pass.runFolder / fmt::format("perf-{}.mp4", pass.size);
  QPointer<app::Workspace> workspace = pass.workspace;
  // The closure holds a QPointer and its own copy of the path; if the workspace is gone, no export
  // starts.
  auto start = [workspace, movie] {
    if (app::Workspace* live = workspace.data())
      live->exportMovie(settings(ExportPreset::highQualityH264), movie);
  };
  // This frame owns the movie path and stays suspended until the watch ends, which keeps the
  // reference passed here valid.
  auto watching = watchExport(pass, pass.space().exportSession(), std::move(start), movie);
  auto watched = co_await std::move(watching);
  if (!watched) co_return std::unexpected(watched.error());
  if (auto gone = pass.lost()) co_return std::unexpected(*gone);
  co_return StepResult{};
}

}  // namespace quorvale::devmodes::perf
