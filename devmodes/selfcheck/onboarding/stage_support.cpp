/*
 * Turns the application's callbacks, signals and state into steps a stage can await with a limit,
 * and hands it simulated keys and a sample of the monitor's pixels. Failures travel back as
 * unexpected values; a time-out that passes through timedOutWaitingFor also gets a saved report.
 * The waits for an export and for an idle monitor hold the workspace through a QPointer, since it
 * can be destroyed while the event loop runs. The monitor is sampled only after the idle wait has
 * returned.
 */
#include "devmodes/selfcheck/onboarding/stage_support.hpp"

#include <QCoreApplication>

#include "app/keys/key_router.hpp"
#include "app/panels/monitor_canvas_view.hpp"
#include "app/workspace/sheet_host.hpp"
#include "devmodes/selfcheck/harness/app_documents.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

QDialog* attachedSheet(const QWidget* window) {
  if (window == nullptr) return nullptr;
  const app::SheetHost* host = app::SheetHost::of(window);
  return host != nullptr ? host->current() : nullptr;
}

bool routeKeyPress(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                   const QString& text) {
  if (window == nullptr) return false;
  // Without a focused widget the window itself stands in as receiver, so the router still sees the
  // key.
  QWidget* receiver = window->focusWidget() != nullptr ? window->focusWidget() : window;
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  app::KeyRouter* router = app::KeyRouter::installed();
  // The router comes before the field, so a key it serves is never typed as text as well.
  if (router != nullptr && router->route(receiver, event)) return true;
  // Shift isn't counted as a chord, so Shift+A still reaches a text field, while Ctrl+A that the
  // router didn't serve is reported as not kept.
  const bool chord = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  if (!chord && app::isEditableField(receiver)) {
    QCoreApplication::sendEvent(receiver, &event);
    return true;
  }
  return false;
}

selfcheck::Task<std::expected<QPointer<app::Workspace>, selfcheck::RunError>> watchForNewWorkspace(
    const selfcheck::Waits& waits, std::set<const QObject*> known) {
  QPointer<app::Workspace> found;
  // The condition refers to `known` and `found`, which live in this coroutine's frame because one
  // is a by-value parameter and the other a local; they stay valid across each suspension.
  auto appearing = watchFor(
      waits,
      [&known, &found] {
        for (app::Workspace* workspace : selfcheck::liveWorkspaces())
          if (!known.contains(workspace)) {
            found = workspace;
            return true;
          }
        return false;
      },
      selfcheck::Milliseconds{5000});
  const auto appeared = co_await std::move(appearing);
  if (!appeared) co_return std::unexpected(appeared.error());
  if (!*appeared) co_return QPointer<app::Workspace>();
  co_return found;
}

selfcheck::RunError timedOutWaitingFor(const RunState& run, std::string_view what,
                                       const selfcheck::RunError& error) {
  // An interruption or a lost window passes through here unchanged, and no report is saved for it.
  if (error.kind != selfcheck::RunError::Kind::timedOut) return error;
  app::Workspace* workspace = run.workspace.data();
  const std::string report = selfcheck::saveTimeoutReport(
      workspace != nullptr ? &workspace->document() : nullptr, workspace);
  // The kind is kept, so callers can still recognise a time-out; the text becomes, for example,
  // "timed out waiting for the purge of cached pictures; " and then the report.
  return {error.kind, "timed out waiting for " + std::string(what) + "; " + report};
}

selfcheck::Task<std::expected<void, selfcheck::RunError>> waitForExport(
    RunState& run, std::string what, selfcheck::Milliseconds limit) {
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace](selfcheck::Completion<bool> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(selfcheck::RunError::gone("the workspace")));
      return;
    }
    // The callback has no arguments, so the end of this wait says nothing about how the export
    // went; the session's phase tells that.
    live->exportSession().waitForCompletion([done] { done(true); });
  };
  auto waiting = selfcheck::callback<bool>(run.waits, limit, std::move(start));
  auto ended = co_await std::move(waiting);
  if (!ended) co_return std::unexpected(timedOutWaitingFor(run, what, ended.error()));
  co_return std::expected<void, selfcheck::RunError>{};
}

std::string exportPhaseText(const app::ExportSession::Phase& phase) {
  using Session = app::ExportSession;
  if (const auto* failed = std::get_if<Session::Failed>(&phase))
    return selfcheck::caseText("failed",
                               {selfcheck::field("message", failed->message.toStdString()),
                                selfcheck::field("suggestion", failed->suggestion.toStdString())});
  // The variant's index picks the name, so this table must follow the order of the alternatives in
  // Phase. "failed" has already returned above and is listed only to complete that order.
  static constexpr std::string_view names[] = {"idle", "exporting", "cancelling", "finished",
                                               "failed"};
  return std::string(names[phase.index()]);
}

selfcheck::Task<std::expected<void, selfcheck::RunError>> waitForIdleMonitor(RunState& run) {
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace](selfcheck::Completion<bool> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(selfcheck::RunError::gone("the workspace")));
      return;
    }
    live->playback().waitUntilIdle(selfcheck::Milliseconds{10'000}, [done] { done(true); });
  };
  // The outer limit is one second longer than the engine's own, which lets the engine's wait end
  // first.
  auto waiting =
      selfcheck::callback<bool>(run.waits, selfcheck::Milliseconds{11'000}, std::move(start));
  (void)co_await std::move(waiting);
  // The outcome of the wait is dropped, so running out of time isn't an error, and the engine may
  // still be busy when this returns.
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return std::expected<void, selfcheck::RunError>{};
}

selfcheck::Task<std::expected<selfcheck::PictureSample, selfcheck::RunError>> monitorSample(
    RunState& run) {
  co_await selfcheck::settle(run.waits);
  auto idle = waitForIdleMonitor(run);
  if (auto waited = co_await std::move(idle); !waited) co_return std::unexpected(waited.error());
  const auto monitors = selfcheck::viewsOf<app::MonitorCanvasView>(run.window.data());
  if (monitors.isEmpty()) co_return selfcheck::PictureSample{};
  app::MonitorCanvasView* monitor = monitors.front();
  QImage picture(monitor->size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage starts with undefined pixels, so without the fill, places the widget doesn't
  // paint would make the sample vary.
  picture.fill(Qt::transparent);
  // Leaving out DrawChildren is what keeps child widgets out of the picture.
  monitor->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  co_return selfcheck::sample(picture);
}

selfcheck::Task<std::expected<void, selfcheck::RunError>> refreshOffline(RunState& run) {
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  app::Workspace& workspace = workspaceOf(run);
  // Taken before the refresh, to be compared with the state after it.
  const app::IDSet missing = workspace.missingAssetIDs();
  const std::optional<std::string> watermark = workspace.missingWatermarkPath();
  workspace.refreshMissingAssets();
  // Only what went missing is purged; the purge comes back through the event loop, after the
  // signal is being waited for.
  bool wentMissing =
      workspace.missingWatermarkPath() && workspace.missingWatermarkPath() != watermark;
  // Only new absences count: going from {A} to {A, B} starts the wait because of B, while going
  // from {A, B} to {A} doesn't.
  for (const Uuid& id : workspace.missingAssetIDs())
    wentMissing = wentMissing || !missing.contains(id);
  // Without a purge there may be no signal to wait for, and the wait below would run to its limit.
  if (!wentMissing) co_return std::expected<void, selfcheck::RunError>{};
  auto purging =
      selfcheck::nextSignal(run.waits, &workspace, &app::Workspace::cachePurged, shortWorkLimit);
  if (auto purged = co_await std::move(purging); !purged)
    co_return std::unexpected(
        timedOutWaitingFor(run, "the purge of cached pictures", purged.error()));
  co_return std::expected<void, selfcheck::RunError>{};
}

}  // namespace quorvale::devmodes
