/*
 * Builds the panels of a document window and hands them to a new workspace view. Panels get their
 * actions as callbacks that lead back to the workspace, so a click or a drop in a panel ends in a
 * workspace call. The sheet makers are registered before the view is constructed, since its
 * constructor may already open a sheet.
 */
#include "app/shell/workspace_view_factory.hpp"

#include <QPointer>

#include "app/bin/media_bin_panel.hpp"
#include "app/inspector/inspector_panel.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/panels/program_monitor_panel.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_panel.hpp"
#include "app/panels/timeline_view.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/sheets/fit_to_duration_sheet.hpp"
#include "app/sheets/relink_sheet.hpp"
#include "app/shell/workspace_view.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

// The sheets this window's editor state asks for, made by their own panels' code.
void registerSheets() {
  // The initialiser of a local static runs once per process, so later windows skip it. Shortcuts
  // has its maker in the view's own table, and the duration sheet is made by the view without one.
  static const bool registered = [] {
    WorkspaceView::setSheetMaker(
        WorkspaceView::Sheet::exportMovie,
        [](Workspace& w, QWidget* parent) -> QDialog* { return new ExportSheet(w, parent); });
    WorkspaceView::setSheetMaker(
        WorkspaceView::Sheet::relink,
        [](Workspace& w, QWidget* parent) -> QDialog* { return new RelinkSheet(w, parent); });
    WorkspaceView::setSheetMaker(WorkspaceView::Sheet::fitToDuration,
                                 [](Workspace& w, QWidget* parent) -> QDialog* {
                                   return new FitToDurationSheet(w, parent);
                                 });
    WorkspaceView::setSheetMaker(
        WorkspaceView::Sheet::welcome,
        [](Workspace& w, QWidget* parent) -> QDialog* { return new WelcomeSheet(w, parent); });
    return true;
  }();
  (void)registered;
}

}  // namespace

WorkspaceView* makeWorkspaceView(Workspace& workspace, SheetHost& host, QWidget* parent) {
  // The callbacks can outlive the workspace, so they hold this guard, which turns null when the
  // workspace is destroyed, and then do nothing.
  QPointer<Workspace> guard(&workspace);
  BinServices services;
  services.importFiles = [guard](std::vector<std::filesystem::path> files) {
    if (Workspace* w = guard.data()) w->importURLs(std::move(files));
  };
  services.presentImportPanel = [guard] {
    if (Workspace* w = guard.data()) w->presentImportPanel();
  };
  // Only the asset's id is passed on, so the callback keeps no reference to the asset.
  services.presentLocatePanel = [guard](const MediaAsset& asset) {
    if (Workspace* w = guard.data()) w->presentLocatePanel(asset.id);
  };
  // The services are moved into the panel, so they must be complete by now.
  auto* bin = new MediaBinPanel(workspace, std::move(services));
  auto* monitor = new ProgramMonitorPanel(&workspace);
  monitor->actions().importImages = [guard] {
    if (Workspace* w = guard.data()) w->presentImportPanel();
  };
  monitor->actions().openSampleProject = [guard] {
    if (Workspace* w = guard.data()) WelcomeFlow::of(*w).openSampleProject();
  };
  monitor->actions().exportFrame = [guard] {
    if (Workspace* w = guard.data()) w->presentExportFramePanel();
  };
  auto* timeline = new TimelinePanel(&workspace);
  // No guard is needed here: the canvas supplies the workspace with each call, along with the slot
  // to import at, which the bin's import leaves out.
  timeline->timelineView()->canvas()->setImportFiles(
      [](Workspace& w, std::vector<std::filesystem::path> files, std::int64_t slot) {
        w.importURLs(std::move(files), slot);
      });
  // If this came after the view, a flag already raised would find no maker, and its sheet would
  // stay closed until the flag's next change signal.
  registerSheets();
  return new WorkspaceView(workspace, host, bin, monitor, new InspectorPanel(workspace), timeline,
                           parent);
}

}  // namespace quorvale::app
