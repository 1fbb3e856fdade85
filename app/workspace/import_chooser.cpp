// The import chooser: Qt's file dialog set up so that files and folders can be chosen together.
// Qt's dialog takes either files or one folder; here its views select several items of both
// kinds, and Import (the button or Return) takes every item named or selected (a
// double-click still opens a folder).

#include <QAbstractItemView>
#include <QPointer>

#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/platform/files/simulated_sandbox.hpp"

namespace quorvale::app {

namespace fs = std::filesystem;

QFileDialog* Workspace::presentImportPanel(std::function<void()> completion) {
  QWidget* window = WorkspaceRegistry::shared().window(this);
  QFileDialog* dialog = makeFilePanel(
      window, QStringLiteral("Import Images"), QStringLiteral("Import"),
      QStringLiteral(
          "Choose images or folders. Folders are searched for images, including subfolders."));
  dialog->setObjectName(QStringLiteral("importPanel"));
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setNameFilters(
      {imageNameFilter(QStringLiteral("Images")), QStringLiteral("All Files (*)")});
  for (auto* view : dialog->findChildren<QAbstractItemView*>())
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);

  dialog->setDirectory(foldersPanelStart());

  auto finished = std::make_shared<bool>(false);
  auto done = std::make_shared<std::function<void()>>(std::move(completion));
  const auto complete = [done] {
    if (*done) std::exchange(*done, {})();
  };
  const QPointer<Workspace> self(this);
  // Import takes what is named or selected as it stands, folders included, instead of
  // opening a folder.
  acceptChosenItems(dialog);
  connect(dialog, &QFileDialog::filesSelected, dialog,
          [self, finished, complete](const QStringList& chosen) {
            *finished = true;
            if (!self) {
              complete();
              return;
            }
            std::vector<fs::path> paths;
            for (const QString& item : chosen) {
              fs::path path = localPath(item);
              SimulatedSandbox::process().handOver(path);
              paths.push_back(std::move(path));
            }
            self->importURLs(std::move(paths), std::nullopt,
                             [complete](const ImportSummary&) { complete(); });
          });
  connect(dialog, &QDialog::finished, dialog, [finished, complete](int) {
    if (!*finished) complete();
  });
  openFilePanel(dialog);
  return dialog;
}

}  // namespace quorvale::app
