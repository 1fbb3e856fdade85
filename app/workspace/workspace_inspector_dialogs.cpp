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
  // The set drops suffixes that several types share and keeps the filter in sorted order.
  // Lower-casing first also merges entries that differ just in case.
  std::set<QString> suffixes;
  for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
    if (!type.name().startsWith(QLatin1String("audio/"))) continue;
    for (const QString& suffix : type.suffixes()) suffixes.insert(suffix.toLower());
  }
  return anyCaseNameFilter(QStringLiteral("Audio Files"),
                           QStringList(suffixes.begin(), suffixes.end()));
}

// Lists places for a dialog to start from, the project's own file first and then its first asset.
// Either may be absent, so the result can be empty. Callers put a more specific place in front.
std::vector<std::filesystem::path> WorkspaceInspectorEdits::projectPlaces() const {
  const Workspace& w = self();
  std::vector<std::filesystem::path> places;
  if (const auto& file = w.document().fileURL()) places.push_back(*file);
  const Project& project = w.project();
  if (!project.assets.empty()) places.push_back(project.assets.front().url());
  return places;
}

// Sets up and opens the panel. The chosen file arrives through `chosen`, not through the return
// value, which is the dialog itself.
QFileDialog* WorkspaceInspectorEdits::openFileDialog(
    const QString& title, const QString& filter, std::vector<std::filesystem::path> near,
    std::function<void(Workspace&, const std::filesystem::path&)> chosen) {
  Workspace& w = self();
  // The registry is asked first, and the workspace's own window is used when it has none
  // registered.
  QWidget* window = WorkspaceRegistry::shared().window(&w);
  if (window == nullptr) window = w.window();
  QFileDialog* dialog = makeFilePanel(window, title, chooseLabel, QString());
  dialog->setObjectName(QStringLiteral("inspectorFileDialog"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilter(filter);
  dialog->setDirectory(projectFilePanelStart(near));
  // The choice reaches the workspace afterwards, from the event loop, and only while the
  // workspace is open: both connections end with it.
  Workspace* workspace = &w;
  QObject::connect(dialog, &QFileDialog::fileSelected, workspace,
                   [workspace, chosen = std::move(chosen)](const QString& path) {
                     const std::filesystem::path file = localPath(path);
                     // The timer holds its own copies of `chosen` and the path, so it needs
                     // nothing from the dialog by then. A destroyed workspace cancels the call,
                     // and the check inside covers one that still exists but has been closed.
                     QTimer::singleShot(0, workspace, [workspace, chosen, file] {
                       if (!workspace->isClosed()) chosen(*workspace, file);
                     });
                   });
  openFilePanel(dialog);
  return dialog;
}

QFileDialog* WorkspaceInspectorEdits::presentSoundtrackPanel() {
  const auto& soundtrack = self().project().soundtrack;
  const QString title = soundtrack ? replaceSoundtrackTitle : chooseSoundtrackTitle;
  std::vector<std::filesystem::path> near = projectPlaces();
  // Put before the general places, so the current soundtrack's location is considered first.
  if (soundtrack) near.insert(near.begin(), soundtrack->url());
  return openFileDialog(title, audioNameFilter(), std::move(near),
                        [](Workspace& w, const std::filesystem::path& file) {
                          // The user chose the file: inside a sandbox that makes it readable.
                          w.registry().sandbox().handOver(file);
                          w.loadSoundtrack(file);
                        });
}

QFileDialog* WorkspaceInspectorEdits::presentWatermarkImagePanel() {
  std::vector<std::filesystem::path> near = projectPlaces();
  // A watermark may exist without an image path, so both are tested before the path is used.
  if (const auto& watermark = self().project().overlay.watermark; watermark && watermark->imagePath)
    near.insert(near.begin(), std::filesystem::path(*watermark->imagePath));
  return openFileDialog(watermarkImageTitle, imageNameFilter(QStringLiteral("Images"), false),
                        std::move(near), [](Workspace& w, const std::filesystem::path& file) {
                          // Access is handed over before the image is set, in the same order as
                          // for the soundtrack.
                          w.registry().sandbox().handOver(file);
                          w.setWatermarkImage(file);
                        });
}

}  // namespace quorvale::app
