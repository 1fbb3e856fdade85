// The import chooser: Qt's file dialog set up so that files and folders can be chosen together.
// Qt's dialog takes either files or one folder; here its views select several items of both
// kinds, and Import takes every selected item (a double-click still opens a folder).

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/platform/simulated_sandbox.hpp"

namespace quorvale::app {

namespace fs = std::filesystem;

namespace {

// The items selected in the dialog's list, else what its name field names.
QStringList chosenItems(QFileDialog& dialog) {
  QStringList chosen;
  for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    if (model == nullptr || !view->isVisible() || view->selectionModel() == nullptr) continue;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
      if (index.column() != 0) continue;
      const QString path = model->filePath(index);
      if (!chosen.contains(path)) chosen.append(path);
    }
    if (!chosen.isEmpty()) return chosen;
  }
  for (const QString& path : dialog.selectedFiles())
    if (QFileInfo::exists(path)) chosen.append(path);
  return chosen;
}

}  // namespace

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

  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  QPointer<QPushButton> importButton =
      buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
  const auto enableImport = [dialog, importButton] {
    if (importButton) importButton->setEnabled(!chosenItems(*dialog).isEmpty());
  };
  for (auto* view : dialog->findChildren<QAbstractItemView*>())
    if (view->selectionModel() != nullptr)
      connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, dialog, enableImport,
              Qt::QueuedConnection);

  auto finished = std::make_shared<bool>(false);
  auto done = std::make_shared<std::function<void()>>(std::move(completion));
  const auto complete = [done] {
    if (*done) std::exchange(*done, {})();
  };
  const QPointer<Workspace> self(this);
  if (buttons != nullptr) {
    // Import takes the selection as it stands, folders included, instead of opening a folder.
    disconnect(buttons, &QDialogButtonBox::accepted, dialog, nullptr);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, self, finished, complete] {
      const QStringList chosen = chosenItems(*dialog);
      if (chosen.isEmpty()) return;
      *finished = true;
      dialog->hide();
      dialog->deleteLater();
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
  }
  connect(dialog, &QDialog::finished, dialog, [finished, complete](int) {
    if (!*finished) complete();
  });
  dialog->open();
  return dialog;
}

}  // namespace quorvale::app
