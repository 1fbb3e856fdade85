// The file dialogs of the Audio and Overlays inspectors: the window's open panels.

#include <QMimeDatabase>
#include <QTimer>
#include <set>

#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "app/workspace/workspace_registry.hpp"

namespace quorvale::app {

// Every suffix of the audio types the MIME database knows.
QString audioNameFilter() {
  std::set<QString> suffixes;
  for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
    if (!type.name().startsWith(QLatin1String("audio/"))) continue;
    for (const QString& suffix : type.suffixes()) suffixes.insert(suffix.toLower());
  }
  return anyCaseNameFilter(QStringLiteral("Audio Files"),
                           QStringList(suffixes.begin(), suffixes.end()));
}

QFileDialog* WorkspaceInspectorEdits::openFileDialog(
    const QString& title, const QString& filter,
    std::function<void(Workspace&, const std::filesystem::path&)> chosen) {
  Workspace& w = self();
  QWidget* window = WorkspaceRegistry::shared().window(&w);
  if (window == nullptr) window = w.window();
  QFileDialog* dialog = makeFilePanel(window, title, chooseLabel, QString());
  dialog->setObjectName(QStringLiteral("inspectorFileDialog"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilter(filter);
  // The choice reaches the workspace afterwards, from the event loop, and only while the
  // workspace is open: both connections end with it.
  Workspace* workspace = &w;
  QObject::connect(dialog, &QFileDialog::fileSelected, workspace,
                   [workspace, chosen = std::move(chosen)](const QString& path) {
                     const std::filesystem::path file = localPath(path);
                     QTimer::singleShot(0, workspace, [workspace, chosen, file] {
                       if (!workspace->isClosed()) chosen(*workspace, file);
                     });
                   });
  openFilePanel(dialog);
  return dialog;
}

QFileDialog* WorkspaceInspectorEdits::presentSoundtrackPanel() {
  const QString title =
      self().project().soundtrack ? replaceSoundtrackTitle : chooseSoundtrackTitle;
  return openFileDialog(title, audioNameFilter(),
                        [](Workspace& w, const std::filesystem::path& file) {
                          // The user chose the file: inside a sandbox that makes it readable.
                          w.registry().sandbox().handOver(file);
                          w.loadSoundtrack(file);
                        });
}

QFileDialog* WorkspaceInspectorEdits::presentWatermarkImagePanel() {
  return openFileDialog(watermarkImageTitle, imageNameFilter(QStringLiteral("Images"), false),
                        [](Workspace& w, const std::filesystem::path& file) {
                          w.registry().sandbox().handOver(file);
                          w.setWatermarkImage(file);
                        });
}

}  // namespace quorvale::app
