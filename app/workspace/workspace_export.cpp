// What the workspace adds around its export session: opening the export sheet, the save
// dialog, and starting an export, which stores changed settings in the project as one step.

#include <QPointer>

#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"

namespace quorvale::app {

namespace fs = std::filesystem;

namespace {

// Gives the suffix without its dot; the save dialog adds one where it builds the file name. The
// return after the switch covers a value outside the enumeration.
QString extension(ExportContainer container) {
  switch (container) {
    case ExportContainer::mp4:
      return QStringLiteral("mp4");
    case ExportContainer::mov:
      return QStringLiteral("mov");
    case ExportContainer::gif:
      return QStringLiteral("gif");
  }
  return QStringLiteral("mp4");
}

QString nameFilter(ExportContainer container) {
  switch (container) {
    case ExportContainer::mp4:
      return QStringLiteral("MPEG-4 movie (*.mp4)");
    case ExportContainer::mov:
      return QStringLiteral("QuickTime movie (*.mov)");
    case ExportContainer::gif:
      return QStringLiteral("GIF image (*.gif)");
  }
  return {};
}

// A GIF is an animated image, not a movie: its save dialog says what it writes.
QString panelTitle(ExportContainer container) {
  return container == ExportContainer::gif ? QStringLiteral("Export GIF")
                                           : QStringLiteral("Export Movie");
}

}  // namespace

bool Workspace::canExport() const {
  return timeline_.count > 0 && !exportSession_->isBusy();
}

void Workspace::showExportSheet() {
  if (closed_) return;
  // An empty timeline has nothing to export, but the sheet still opens while an export runs, so
  // its progress stays reachable.
  if (timeline_.count == 0 && !exportSession_->isBusy()) return;
  playback_->stop();
  // A running export keeps its phase, so the sheet opens on its progress page.
  if (!exportSession_->isBusy()) exportSession_->reset();
  editor_->setExportPresented(true);
}

// Opens the save dialog and returns it without waiting for an answer, or null once the workspace
// is closed. The export starts later, when a file is chosen.
QFileDialog* Workspace::presentExportPanel(const ExportSettings& settings) {
  if (closed_) return nullptr;
  QFileDialog* dialog =
      makeFilePanel(WorkspaceRegistry::shared().window(this), panelTitle(settings.container),
                    QStringLiteral("Export"), QString());
  dialog->setObjectName(QStringLiteral("exportPanel"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(nameFilter(settings.container));
  dialog->setDefaultSuffix(extension(settings.container));
  dialog->setDirectory(exportPanelStart(document_.fileURL()));
  dialog->selectFile(documentName() + QLatin1Char('.') + extension(settings.container));
  // The settings are copied, because the caller's may be gone by the time a file is chosen. Naming
  // this as the context drops the connection if the workspace is destroyed first.
  connect(dialog, &QFileDialog::fileSelected, this, [this, settings](const QString& chosen) {
    rememberExportFolder(chosen);
    if (!chosen.isEmpty()) exportMovie(settings, localPath(chosen));
  });
  openFilePanel(dialog);
  return dialog;
}

void Workspace::exportMovie(const ExportSettings& settings, const fs::path& destination) {
  if (closed_ || timeline_.count == 0) return;
  playback_->stop();
  // Settings equal to the stored ones skip the edit, so exporting again adds no undo step.
  if (!(settings == project_.exportSettings)) {
    apply(QStringLiteral("Change Export Settings"),
          [&settings](Project& project) { project.exportSettings = settings; });
  }
  // Starts after the edit, so the project handed over already holds the new settings. The open
  // project files go along so the session can tell when the destination is one of them.
  exportSession_->start(project_, settings, destination, openProjectFiles());
}

// Gathers the files of every open workspace, this one included. A project without a file has
// nothing to report and is passed over.
std::vector<KeptFile> Workspace::openProjectFiles() {
  std::vector<KeptFile> files;
  for (QObject* object : WorkspaceRegistry::shared().allWorkspaces()) {
    const auto* workspace = qobject_cast<const Workspace*>(object);
    if (workspace == nullptr || workspace->closed_) continue;
    if (const auto& file = workspace->document().fileURL())
      files.push_back({ExportError::DestinationInUse::Use::openProject, *file});
  }
  return files;
}

}  // namespace quorvale::app
