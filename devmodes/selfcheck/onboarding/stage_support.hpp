#pragma once

// What the onboarding stages share: the window's attached sheet, a poll that looks once more
// at its deadline, key presses handed to the application's key router, the waits for an
// export, an idle monitor and a purge with their limits, the monitor's sampled picture, and
// time-outs that say what was awaited.

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <concepts>
#include <expected>
#include <set>
#include <string>

#include "devmodes/selfcheck/harness/picture_sampling.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"
#include "devmodes/selfcheck/run/run_state.hpp"

namespace quorvale::devmodes {

// A stage ends normally or with the error that ends its group (and the run).
using StageResult = std::expected<void, selfcheck::RunError>;
using StageTask = selfcheck::Task<StageResult>;

inline constexpr selfcheck::Milliseconds pollInterval{20};
inline constexpr selfcheck::Milliseconds exportLimit{120'000};
inline constexpr selfcheck::Milliseconds workLimit{60'000};  // imports, the sample, relinks
inline constexpr selfcheck::Milliseconds shortWorkLimit{20'000};

// The sheet the window shows, none without one (or without a sheet host).
QDialog* attachedSheet(const QWidget* window);

// Tests `condition` every 20 ms up to `limit`, and once more at the deadline: whether it held.
// Only an interruption of the run is an error.
template <std::predicate Condition>
selfcheck::Task<std::expected<bool, selfcheck::RunError>> watchFor(const selfcheck::Waits& waits,
                                                                   Condition condition,
                                                                   selfcheck::Milliseconds limit) {
  auto polling = selfcheck::pollUntil(waits, condition, pollInterval, limit);
  auto held = co_await std::move(polling);
  if (!held) co_return held;
  co_return *held || condition();
}

// The first live workspace `known` doesn't hold, awaited up to 5 s; none when no other one
// appeared by then. Only an interruption of the run is an error.
selfcheck::Task<std::expected<QPointer<app::Workspace>, selfcheck::RunError>> watchForNewWorkspace(
    const selfcheck::Waits& waits, std::set<const QObject*> known);

// A key press handed to the key router as the application's key filter meets it: the router
// serves it, or a focused text field takes a key without Ctrl, Alt or Meta; whether either
// kept it. Without a router installed only a field can keep it.
bool routeKeyPress(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   const QString& text = {});

// A time-out that names what was awaited, followed by what the windows and the run's document
// were doing; any other error as it is.
selfcheck::RunError timedOutWaitingFor(const RunState& run, std::string_view what,
                                       const selfcheck::RunError& error);

// The window's export run to its end, awaited up to `limit`; a time-out names `what`.
selfcheck::Task<std::expected<void, selfcheck::RunError>> waitForExport(
    RunState& run, std::string what, selfcheck::Milliseconds limit);

// The export session's phase by its case name, with a failure's message and suggestion.
std::string exportPhaseText(const app::ExportSession::Phase& phase);

// The monitor's picture (without the views over it) once the playback engine is idle, sampled;
// the empty sample without a monitor.
selfcheck::Task<std::expected<selfcheck::PictureSample, selfcheck::RunError>> monitorSample(
    RunState& run);
// Until the playback engine is idle, at most 10 s; only the window's loss is an error.
selfcheck::Task<std::expected<void, selfcheck::RunError>> waitForIdleMonitor(RunState& run);
// Looks for offline media again and waits, up to 20 s, for the purge of the images that went
// or came back, when there was one.
selfcheck::Task<std::expected<void, selfcheck::RunError>> refreshOffline(RunState& run);

}  // namespace quorvale::devmodes
