#pragma once

// Watching a document window's sheets: whether one shows, waiting for one to open or to
// close, the open and close actions of the sheets the export stage proves, and whether the
// window's last export has finished.

#include <QPointer>
#include <QWidget>

#include "app/exporting/export_session.hpp"
#include "app/workspace/workspace.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

inline constexpr selfcheck::Milliseconds sheetPollInterval{20};

// Whether the window's sheet host shows a visible sheet. A sheet closed but not yet deleted
// counts as gone; so does a window that went away.
bool hasAttachedSheet(const QWidget* window);

// Looks at once, then every 20 ms until `seconds` have passed, then one last time: whether a
// sheet shows (or, for the second, none does) at the end. Neither fails.
selfcheck::Task<bool> waitForSheet(const selfcheck::Waits& waits, QPointer<QWidget> window,
                                   double seconds);
selfcheck::Task<bool> waitForSheetToClose(const selfcheck::Waits& waits, QPointer<QWidget> window,
                                          double seconds);

// The flags behind the window's sheets that the stages open and close.
enum class SheetFlag { exportSheet, relink, fitToDuration };

// The missing photos looked up again, then the relink sheet asked for.
void showRelinkSheet(app::Workspace& workspace);
void showFitToDurationSheet(app::Workspace& workspace);
// Clears the flag; the window closes its sheet.
void hideSheet(app::Workspace& workspace, SheetFlag flag);

// True for a finished export, whatever its result; false while idle, exporting or cancelling
// and after a failure.
bool exportFinished(const app::ExportSession::Phase& phase);
bool exportFinished(app::Workspace& workspace);

}  // namespace quorvale::devmodes
