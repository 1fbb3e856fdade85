// The file dialogs of the Audio and Overlays inspectors: Qt's own dialog (so it looks the same
// everywhere and can be driven offscreen), window-modal over the window's sheet when one is
// shown, else over the window, and opened without a nested event loop.

#include <QDialog>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QTimer>
#include <set>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/platform/image_types.hpp"

namespace quorvale::app {

namespace {

// "mp3" as "*.[mM][pP]3": the dialog's own filter is matched as the pattern says, so every
// letter stands for both its cases.
QString anyCasePattern(const QString& suffix) {
  QString pattern = QStringLiteral("*.");
  for (const QChar c : suffix) {
    if (c.isLetter())
      pattern += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    else
      pattern += c;
  }
  return pattern;
}

QString filterOf(const QString& label, const std::set<QString>& suffixes) {
  QStringList patterns;
  for (const QString& suffix : suffixes) patterns << anyCasePattern(suffix);
  return QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
}

// Every suffix of the audio types the MIME database knows.
QString audioFilter() {
  std::set<QString> suffixes;
  for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
    if (!type.name().startsWith(QLatin1String("audio/"))) continue;
    for (const QString& suffix : type.suffixes()) suffixes.insert(suffix.toLower());
  }
  return filterOf(QStringLiteral("Audio Files"), suffixes);
}

// Every extension of the image types this machine reads.
QString imageFilter() {
  const std::set<std::string>& readable = readableImageTypes();
  std::set<QString> suffixes;
  for (const ImageType& type : imageTypes()) {
    if (!readable.contains(std::string(type.identifier))) continue;
    for (const std::string_view extension : type.extensions)
      suffixes.insert(
          QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size())).toLower());
  }
  return filterOf(QStringLiteral("Images"), suffixes);
}

// The sheet the window shows: a visible modal dialog of its own.
QWidget* shownSheet(QWidget* window) {
  const auto dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
  for (QDialog* dialog : dialogs)
    if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal) return dialog;
  return nullptr;
}

}  // namespace

QFileDialog* WorkspaceInspectorEdits::openFileDialog(
    const QString& title, const QString& filter,
    std::function<void(Workspace&, const std::filesystem::path&)> chosen) {
  Workspace& w = self();
  QWidget* window = WorkspaceRegistry::shared().window(&w);
  if (window == nullptr) window = w.window();
  QWidget* parent = nullptr;
  if (window != nullptr) {
    parent = shownSheet(window);
    if (parent == nullptr) parent = window;
  }
  auto* dialog = new QFileDialog(parent, title);
  dialog->setObjectName(QStringLiteral("inspectorFileDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setLabelText(QFileDialog::Accept, chooseLabel);
  dialog->setNameFilter(filter);
  // The choice reaches the workspace afterwards, from the event loop, and only while the
  // workspace is open: both connections end with it.
  Workspace* workspace = &w;
  QObject::connect(dialog, &QFileDialog::fileSelected, workspace,
                   [workspace, chosen = std::move(chosen)](const QString& path) {
                     const std::filesystem::path file = path.toStdString();
                     QTimer::singleShot(0, workspace, [workspace, chosen, file] {
                       if (!workspace->isClosed()) chosen(*workspace, file);
                     });
                   });
  // `open` makes the dialog modal to its window; without one it is modal to the application,
  // and neither waits in a nested event loop.
  if (parent != nullptr) {
    dialog->open();
  } else {
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
  }
  return dialog;
}

QFileDialog* WorkspaceInspectorEdits::presentSoundtrackPanel() {
  const QString title =
      self().project().soundtrack ? replaceSoundtrackTitle : chooseSoundtrackTitle;
  return openFileDialog(title, audioFilter(), [](Workspace& w, const std::filesystem::path& file) {
    // The user chose the file: inside a sandbox that makes it readable.
    w.registry().sandbox().handOver(file);
    w.loadSoundtrack(file);
  });
}

QFileDialog* WorkspaceInspectorEdits::presentWatermarkImagePanel() {
  return openFileDialog(watermarkImageTitle, imageFilter(),
                        [](Workspace& w, const std::filesystem::path& file) {
                          w.registry().sandbox().handOver(file);
                          w.setWatermarkImage(file);
                        });
}

}  // namespace quorvale::app
