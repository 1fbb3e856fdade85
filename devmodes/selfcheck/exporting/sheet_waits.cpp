/*
 * Polls a window's sheet host from a coroutine until a sheet shows or is gone, and opens and
 * closes sheets through flags on the workspace's editor state. Both waits share one loop and
 * differ in the state they want; each look goes through `hasAttachedSheet`. Setting a flag awaits
 * nothing, so a caller that needs the sheet on screen, or gone, awaits the matching wait
 * afterwards.
 */
#include "devmodes/selfcheck/exporting/sheet_waits.hpp"

#include <QDialog>

#include "app/workspace/sheet_host.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

Task<bool> waitForSheetState(const Waits& waits, QPointer<QWidget> window, double seconds,
                             bool wanted) {
  const auto deadline = Clock::now() + secondsLimit(seconds);
  // Reads the QPointer afresh at each look: a window deleted during a sleep has no sheet, which
  // ends a wait for closing.
  const auto holds = [&] { return hasAttachedSheet(window.data()) == wanted; };
  while (Clock::now() < deadline) {
    if (holds()) co_return true;
    co_await sleep(waits, sheetPollInterval);
  }
  // Answers for a limit of 0, where the loop is never entered, and catches a change during the
  // last sleep.
  co_return holds();
}

}  // namespace

bool hasAttachedSheet(const QWidget* window) {
  const app::SheetHost* host = app::SheetHost::of(window);
  const QDialog* sheet = host != nullptr ? host->current() : nullptr;
  return sheet != nullptr && sheet->isVisible();
}

Task<bool> waitForSheet(const Waits& waits, QPointer<QWidget> window, double seconds) {
  return waitForSheetState(waits, std::move(window), seconds, true);
}

Task<bool> waitForSheetToClose(const Waits& waits, QPointer<QWidget> window, double seconds) {
  return waitForSheetState(waits, std::move(window), seconds, false);
}

void showRelinkSheet(app::Workspace& workspace) {
  workspace.refreshMissingAssets();
  workspace.editor().setRelinkPresented(true);
}

void showFitToDurationSheet(app::Workspace& workspace) {
  workspace.editor().setFitToDurationPresented(true);
}

void hideSheet(app::Workspace& workspace, SheetFlag flag) {
  app::EditorState& editor = workspace.editor();
  switch (flag) {
    case SheetFlag::exportSheet:
      editor.setExportPresented(false);
      return;
    case SheetFlag::relink:
      editor.setRelinkPresented(false);
      return;
    case SheetFlag::fitToDuration:
      editor.setFitToDurationPresented(false);
      return;
  }
}

bool exportFinished(const app::ExportSession::Phase& phase) {
  return std::holds_alternative<app::ExportSession::Finished>(phase);
}

bool exportFinished(app::Workspace& workspace) {
  return exportFinished(workspace.exportSession().phase());
}

}  // namespace quorvale::devmodes
