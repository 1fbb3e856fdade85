#include "app/workspace/file_panels.hpp"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <cmath>
#include <tuple>

#include "app/workspace/sheet_fit.hpp"
#include "app/workspace/sheet_host.hpp"
#include "core/platform/images/image_types.hpp"

namespace quorvale::app {

namespace {

// The panel's size in lines of its text: room for the name, size, type and date columns and
// a good many rows (about 770 × 500 at the small text size).
constexpr double panelLines[] = {48, 31};

// Qt sizes its dialog for its widgets at their smallest, which cuts its columns at a larger
// text: the panel grows with its font (which follows the text size), within the room its
// window's screen has.
void fitPanelToText(QFileDialog& panel) {
  const double line = QFontMetricsF(panel.font()).height();
  QSize size(static_cast<int>(std::lround(panelLines[0] * line)),
             static_cast<int>(std::lround(panelLines[1] * line)));
  if (const std::optional<QRect> area = sheetScreenArea(panel))
    size = size.boundedTo(QSize(area->width(), sheetRoom(panel, *area)));
  panel.resize(size.expandedTo(panel.minimumSizeHint()));
}

}  // namespace

QFileDialog* makeFilePanel(QWidget* window, const QString& title, const QString& acceptLabel,
                           const QString& message) {
  auto* dialog = new QFileDialog(window != nullptr ? window->window() : nullptr, title);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  // "Images (*.[jJ][pP][gG] …)" reads as code: the filter shows its name.
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  fitPanelToText(*dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  if (!acceptLabel.isEmpty()) dialog->setLabelText(QFileDialog::Accept, acceptLabel);
  if (!message.isEmpty()) {
    // Qt's dialog has no message of its own: every row of its grid moves down one to make
    // room for it above the list.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
      std::vector<std::tuple<QLayoutItem*, int, int, int, int>> items;
      while (grid->count() > 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(0, &row, &column, &rows, &columns);
        items.emplace_back(grid->takeAt(0), row, column, rows, columns);
      }
      for (auto& [item, row, column, rows, columns] : items)
        grid->addItem(item, row + 1, column, rows, columns);
      auto* label = new QLabel(message, dialog);
      label->setObjectName(QStringLiteral("panelMessage"));
      label->setWordWrap(true);
      grid->addWidget(label, 0, 0, 1, grid->columnCount());
    }
  }
  return dialog;
}

void openFilePanel(QFileDialog* panel) {
  if (panel == nullptr) return;
  if (QWidget* window = panel->parentWidget()) {
    SheetHost::forWindow(window->window()).presentInFront(panel);
    return;
  }
  // Modal to no window: it holds back no other window of the application.
  panel->open();
}

namespace {

QString& lastFoldersPanelFolder() {
  static QString folder;
  return folder;
}

QString& lastExportFolder() {
  static QString folder;
  return folder;
}

// The first of `folders` that is a folder, else the home folder.
QString firstFolder(std::initializer_list<QString> folders) {
  for (const QString& folder : folders)
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

bool isReturn(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
         modifiers == Qt::NoModifier;
}

// Return in the name field or the list accepts what is chosen, instead of entering a folder.
class ReturnAccepts : public QObject {
 public:
  // `accept` says whether it took the key.
  ReturnAccepts(QObject* parent, std::function<bool()> accept)
      : QObject(parent), accept_(std::move(accept)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (isReturn(event) && accept_()) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool()> accept_;
};

}  // namespace

QStringList chosenItems(QFileDialog& panel) {
  QStringList chosen;
  const auto add = [&chosen](const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (!clean.isEmpty() && QFileInfo::exists(clean) && !chosen.contains(clean))
      chosen.append(clean);
  };
  for (auto* view : panel.findChildren<QAbstractItemView*>()) {
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    if (model == nullptr || !view->isVisible() || view->selectionModel() == nullptr) continue;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
      if (index.column() == 0) add(model->filePath(index));
  }
  // What the name field names: the selected files (Qt leaves folders out of the field in its
  // file modes), a typed path, or a folder panel's own folder.
  for (const QString& path : panel.selectedFiles()) add(path);
  return chosen;
}

void acceptChosenItems(QFileDialog* panel) {
  auto* buttons = panel->findChild<QDialogButtonBox*>();
  if (buttons == nullptr) return;
  QPointer<QPushButton> button = buttons->button(QDialogButtonBox::Open);
  if (!button) button = buttons->button(QDialogButtonBox::Save);
  const QString label = button ? button->text() : QString();
  // Qt relabels its button "Open" and enables it as it sees fit whenever the name or the
  // selection changes; this comes after it.
  const auto keepButton = [panel, button, label] {
    if (!button) return;
    button->setText(label);
    button->setEnabled(!chosenItems(*panel).isEmpty());
  };
  const auto accept = [panel] {
    if (enterTypedFolder(*panel)) return;
    const QStringList chosen = chosenItems(*panel);
    if (chosen.isEmpty()) return;
    lastFoldersPanelFolder() = panel->directory().absolutePath();
    emit panel->filesSelected(chosen);
    emit panel->fileSelected(chosen.front());
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
  };
  QObject::disconnect(buttons, &QDialogButtonBox::accepted, panel, nullptr);
  QObject::connect(buttons, &QDialogButtonBox::accepted, panel, accept);
  auto* filter = new ReturnAccepts(panel, [accept] {
    accept();
    return true;
  });
  for (auto* view : panel->findChildren<QAbstractItemView*>()) {
    if (qobject_cast<QFileSystemModel*>(view->model()) == nullptr) continue;
    view->installEventFilter(filter);
    if (view->selectionModel() != nullptr)
      QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, panel,
                       keepButton, Qt::QueuedConnection);
  }
  if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    name->installEventFilter(filter);
    // The keys go to the name's completion list while it shows: Return there takes the
    // name as typed, unless a completion was picked from the list.
    if (QCompleter* completer = name->completer(); completer != nullptr) {
      QAbstractItemView* popup = completer->popup();
      popup->installEventFilter(new ReturnAccepts(popup, [accept, popup] {
        if (popup->currentIndex().isValid()) return false;
        popup->hide();
        accept();
        return true;
      }));
    }
    QObject::connect(name, &QLineEdit::textChanged, panel, keepButton, Qt::QueuedConnection);
  }
  QObject::connect(panel, &QFileDialog::directoryEntered, panel, keepButton, Qt::QueuedConnection);
  keepButton();
}

QString foldersPanelStart() {
  return firstFolder({lastFoldersPanelFolder(),
                      QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)});
}

bool enterTypedFolder(QFileDialog& panel) {
  auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name == nullptr || !name->text().endsWith(QLatin1Char('/'))) return false;
  QString typed = name->text();
  if (typed == QStringLiteral("~") || typed.startsWith(QStringLiteral("~/")))
    typed.replace(0, 1, QDir::homePath());
  const QString folder = QDir::cleanPath(panel.directory().absoluteFilePath(typed));
  if (!QFileInfo(folder).isDir()) return false;
  panel.setDirectory(folder);
  name->clear();
  return true;
}

QString projectFilePanelStart(const std::vector<std::filesystem::path>& near) {
  for (const std::filesystem::path& file : near) {
    const QString folder = QString::fromStdString(file.parent_path().string());
    if (!file.empty() && !folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  }
  return QDir::homePath();
}

QString exportPanelStart(const std::optional<std::filesystem::path>& projectFile) {
  return firstFolder(
      {lastExportFolder(),
       projectFile ? QString::fromStdString(projectFile->parent_path().string()) : QString()});
}

void rememberExportFolder(const QString& chosen) {
  if (!chosen.isEmpty()) lastExportFolder() = QFileInfo(chosen).absolutePath();
}

QString anyCaseNameFilter(const QString& label, const QStringList& suffixes) {
  QStringList patterns;
  for (const QString& suffix : suffixes) {
    QString pattern = QStringLiteral("*.");
    for (const QChar c : suffix) {
      if (c.toLower() == c.toUpper()) {
        pattern += c;
      } else {
        pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
      }
    }
    if (!patterns.contains(pattern)) patterns.append(pattern);
  }
  return QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
}

QString imageNameFilter(const QString& label, bool cameraRaw) {
  QStringList suffixes;
  const auto& readable = readableImageTypes();
  for (const ImageType& type : imageTypes()) {
    if (!(cameraRaw && type.isCameraRaw) && !readable.contains(std::string(type.identifier)))
      continue;
    for (std::string_view extension : type.extensions)
      suffixes.append(QString::fromUtf8(extension.data(), qsizetype(extension.size())).toLower());
  }
  return anyCaseNameFilter(label, suffixes);
}

std::filesystem::path localPath(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

}  // namespace quorvale::app
