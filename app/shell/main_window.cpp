#include "app/shell/main_window.hpp"

#include <QAccessible>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/document/document_saving.hpp"
#include "app/document/undo_actions.hpp"
#include "app/kit/alert.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/text_scale.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/app_commands.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/work/application_work.hpp"
#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/file_stamp.hpp"
#include "core/platform/files/file_writability.hpp"
#include "core/platform/system/freed_memory.hpp"

namespace quorvale::app {

namespace {

QString quoted(const QString& name) {
  return QStringLiteral("\u201C%1\u201D").arg(name);
}

}  // namespace

MainWindow::MainWindow(DocumentController& controller, std::unique_ptr<QuorvaleDocument> document,
                       QString untitledName, QWidget* parent)
    : QMainWindow(parent),
      controller_(controller),
      document_(std::move(document)),
      untitledName_(std::move(untitledName)) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(defaultWidth, defaultHeight);
  setCentralWidget(new DocumentWindowRoot(*document_, undoStack_, this));
  document_->setUndoStack(&undoStack_);
  connect(&undoStack_, &QUndoStack::cleanChanged, this,
          [this](bool clean) { setWindowModified(!clean); });
  connect(document_.get(), &QuorvaleDocument::fileURLChanged, this, &MainWindow::updateTitle);
  if (!controller_.autosaveFolder().empty()) {
    adoptAutosaver(std::make_unique<Autosaver>(*document_, undoStack_, controller_.autosaveFolder(),
                                               controller_.autosaveTiming()));
  }
  connect(static_cast<DocumentWindowRoot*>(centralWidget()), &DocumentWindowRoot::workspaceMade,
          this, &MainWindow::showAutosaveFailure);
  buildMenus();
  updateTitle();
  // A larger text makes the menu bar taller and leaves the content less of the screen's room.
  connect(&TextScale::shared(), &TextScale::changed, this, &MainWindow::fitMinimumToRoom,
          Qt::QueuedConnection);
}

// The workspace refers to the document and the undo stack: it closes before they go, not with
// the window's children after them. Once it has gone with its pictures and caches, what they
// took goes back to the system.
MainWindow::~MainWindow() {
  delete takeCentralWidget();
  applicationWork().post([] { releaseFreedMemory(); });
}

void MainWindow::continueRecovered(AutosaveSlot slot) {
  autosaver_.reset();
  undoStack_.resetClean();
  adoptAutosaver(std::make_unique<Autosaver>(*document_, undoStack_, std::move(slot),
                                             controller_.autosaveTiming()));
}

void MainWindow::adoptAutosaver(std::unique_ptr<Autosaver> autosaver) {
  autosaver_ = std::move(autosaver);
  autosaver_->setUntitledName(untitledName_.toStdString());
  connect(autosaver_.get(), &Autosaver::failureChanged, this, &MainWindow::showAutosaveFailure);
  showAutosaveFailure();
}

void MainWindow::showAutosaveFailure() {
  auto* root = static_cast<DocumentWindowRoot*>(centralWidget());
  Workspace* workspace = root != nullptr ? root->workspace() : nullptr;
  if (workspace == nullptr) return;  // told once the workspace is made
  workspace->editor().setAutosaveFailure(autosaver_ ? autosaver_->failure() : std::nullopt);
}

QString MainWindow::displayName() const {
  if (const auto& file = document_->fileURL()) return QString::fromStdString(file->stem().string());
  return untitledName_;
}

void MainWindow::setContentSize(QSize size) {
  const QWidget* content = centralWidget();
  resize(content != nullptr ? size + (this->size() - content->size()) : size);
}

void MainWindow::followScreenRoom(QSize room) {
  screenRoom_ = room;
  fitMinimumToRoom();
}

void MainWindow::fitMinimumToRoom() {
  auto* root = static_cast<DocumentWindowRoot*>(centralWidget());
  if (root == nullptr || !screenRoom_) return;
  // The menu bar takes its height above the content.
  const QWidget* bar = menuWidget();
  const int chrome = bar == nullptr             ? 0
                     : bar->hasHeightForWidth() ? bar->heightForWidth(width())
                                                : bar->sizeHint().height();
  root->setMinimumSize(DocumentWindowRoot::minimumWorkspace.boundedTo(
      (*screenRoom_ - QSize(0, chrome)).expandedTo(QSize(1, 1))));
}

void MainWindow::updateTitle() {
  setWindowTitle(displayName() + QStringLiteral("[*] \u2014 Quorvale"));
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A window is named by its title, and Qt tells listeners of neither a new title nor a new
  // changes mark.
  if ((event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange) &&
      QAccessible::isActive()) {
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
  }
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->addAction(QStringLiteral("New"), QKeySequence::New, &controller_,
                  [this] { controller_.newDocument(); });
  file->addAction(QStringLiteral("Open\u2026"), QKeySequence::Open, this,
                  [this] { controller_.showOpenDialog(this); });
  QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
  connect(recent, &QMenu::aboutToShow, this, [this, recent] {
    recent->clear();
    for (const auto& path : controller_.recentProjects().files()) {
      recent->addAction(menuText(QString::fromStdString(path.filename().string())), this,
                        [this, path] { controller_.openFile(path); });
    }
    recent->setEnabled(true);
    assignMnemonics(recent->actions());
  });
  file->addSeparator();
  file->addAction(QStringLiteral("Close"), QKeySequence::Close, this, [this] { close(); });
  file->addAction(QStringLiteral("Save"), QKeySequence::Save, this, [this] { save(); });
  file->addAction(QStringLiteral("Save As\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
                  this, [this] { saveAs(); });
  file->addSeparator();
  file->addAction(QStringLiteral("Quit"), QKeySequence::Quit, &controller_,
                  [this] { controller_.quit(); });

  QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
  edit->addAction(createUndoAction(*document_, this));
  edit->addAction(createRedoAction(*document_, this));

  AppCommands::Hooks hooks;
  hooks.openPreferences = [this] { controller_.showPreferences(); };
  commands_ = new AppCommands(*this, Preferences::shared(), std::move(hooks), this);
  commands_->install(*menuBar(), *file, *edit);
  connect(static_cast<DocumentWindowRoot*>(centralWidget()), &DocumentWindowRoot::workspaceMade,
          commands_, &AppCommands::setWorkspace);
}

void MainWindow::save(std::function<void(bool)> done) {
  const auto& file = document_->fileURL();
  if (!file) {
    saveAs(std::move(done));
    return;
  }
  if (!mayChangeFile(*file)) {
    // Replacing it would take a file its owner marked read-only, or one this user may not
    // change, and make it this user's: only another file will do.
    askBeforeSaving(QStringLiteral("readOnlyAlert"),
                    QStringLiteral("%1 is read-only.").arg(quoted(displayName())),
                    QStringLiteral("Save As\u2026 keeps the changes in another file."),
                    std::move(done), {});
    return;
  }
  if (document_->fileChangedOnDisk()) {
    // Saving here would silently replace what another program or process wrote: ask first,
    // and leave its version as it is until the answer comes.
    askBeforeSaving(QStringLiteral("changedOnDiskAlert"),
                    QStringLiteral("%1 has changed on disk since it was opened or last saved.")
                        .arg(quoted(displayName())),
                    QStringLiteral("Saving it here replaces those changes. Save As\u2026 keeps "
                                   "both versions."),
                    std::move(done), [this](std::function<void(bool)> go) {
                      // Answered for this version of the file; a later change asks again.
                      document_->setFileStamp(fileStampOf(*document_->fileURL()));
                      save(std::move(go));
                    });
    return;
  }
  if (hasOtherNames(*file) && partingAnsweredFor_ != *file) {
    askBeforeParting(*file, std::move(done), [this, path = *file](std::function<void(bool)> go) {
      partingAnsweredFor_ = path;
      save(std::move(go));
    });
    return;
  }
  const auto report = document_->decodeReport();
  if (report && report->isFromNewerVersion && !newerVersionAnswered_) {
    // Saving here would silently drop what this version couldn't read: ask once first.
    askBeforeSaving(QStringLiteral("newerVersionAlert"),
                    QStringLiteral("%1 was saved by a newer version of Quorvale. Saving it "
                                   "here drops what this version can't read.")
                        .arg(quoted(displayName())),
                    QString(), std::move(done), [this, path = *file](std::function<void(bool)> go) {
                      newerVersionAnswered_ = true;
                      writeTo(path, std::move(go));
                    });
    return;
  }
  writeTo(*file, std::move(done));
}

void MainWindow::askBeforeSaving(const QString& name, const QString& text,
                                 const QString& informativeText, std::function<void(bool)> done,
                                 std::function<void(std::function<void(bool)>)> saveAnyway) {
  Alert alert;
  alert.name = name;
  alert.text = text;
  alert.detail = informativeText;
  if (saveAnyway) alert.buttons.push_back({QStringLiteral("Save Anyway"), QMessageBox::AcceptRole});
  const std::size_t saveAs = alert.buttons.size();
  alert.buttons.push_back({QStringLiteral("Save As\u2026"), QMessageBox::ActionRole});
  alert.buttons.push_back({{}, QMessageBox::RejectRole, QMessageBox::Cancel});
  // Return keeps both versions: the other one stays where it is and this one goes elsewhere.
  alert.defaultButton = saveAs;
  presentAlert(this, alert,
               [this, saveAs, done = std::move(done),
                saveAnyway = std::move(saveAnyway)](std::optional<std::size_t> answer) mutable {
                 if (saveAnyway && answer == 0u) {
                   saveAnyway(std::move(done));
                 } else if (answer == saveAs) {
                   this->saveAs(std::move(done));
                 } else if (done) {
                   done(false);
                 }
               });
}

void MainWindow::askBeforeParting(const std::filesystem::path& file, std::function<void(bool)> done,
                                  std::function<void(std::function<void(bool)>)> saveAnyway) {
  // Writing in place would keep the names together, but a crash, a full disk or a logout in
  // the middle would then leave the project torn under both; the write that replaces the
  // file whole is kept, and the user decides whether the other name may keep the old one.
  askBeforeSaving(QStringLiteral("otherNamesAlert"),
                  QStringLiteral("%1 is shared with another name (a hard link).")
                      .arg(quoted(QString::fromStdString(file.stem().string()))),
                  QStringLiteral("Saving it here gives it a file of its own, and the other name "
                                 "keeps the project as it was. Save As\u2026 leaves both as "
                                 "they are."),
                  std::move(done), std::move(saveAnyway));
}

void MainWindow::saveAs(std::function<void(bool)> done) {
  QFileDialog* dialog = makeFilePanel(this, QStringLiteral("Save As"), QString(), QString());
  dialog->setObjectName(QStringLiteral("saveDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilter(projectNameFilter);
  dialog->setDefaultSuffix(QStringLiteral("quorvale"));
  dialog->selectFile(displayName() + QStringLiteral(".quorvale"));
  auto chosen = std::make_shared<bool>(false);
  connect(dialog, &QFileDialog::fileSelected, this, [this, done, chosen](const QString& path) {
    *chosen = true;
    newerVersionAnswered_ = true;  // a new file holds nothing this version can't read
    const std::filesystem::path file = localPath(path);
    if (hasOtherNames(file)) {
      askBeforeParting(file, done, [this, file](std::function<void(bool)> go) {
        partingAnsweredFor_ = file;
        writeTo(file, std::move(go));
      });
      return;
    }
    writeTo(file, done);
  });
  connect(dialog, &QFileDialog::finished, this, [done, chosen](int) {
    if (!*chosen && done) done(false);
  });
  openFilePanel(dialog);
}

void MainWindow::writeTo(const std::filesystem::path& file, std::function<void(bool)> done) {
  // A save the user would otherwise wait on in silence says so once it takes a while.
  const QString fileName = QString::fromStdString(file.filename().string());
  auto* notice = new QTimer(this);
  notice->setSingleShot(true);
  auto shown = std::make_shared<std::optional<Uuid>>();
  connect(notice, &QTimer::timeout, this, [this, fileName, shown] {
    if (auto* workspace = WorkspaceRegistry::shared().workspaceAs<Workspace>(this))
      *shown = workspace->showLastingStatus(
          QStringLiteral("Saving %1\u2026").arg(quoted(fileName)).toStdString());
  });
  notice->start(savingNoticeDelay);
  const QPointer<QTimer> noticeTimer(notice);
  saveDocument(*document_, file,
               [this, file, fileName, noticeTimer, shown, done = std::move(done)](auto outcome) {
                 delete noticeTimer.data();
                 if (*shown) {
                   if (auto* workspace = WorkspaceRegistry::shared().workspaceAs<Workspace>(this))
                     workspace->endLastingStatus(**shown);
                 }
                 if (outcome) {
                   controller_.recentProjects().note(file);
                 } else {
                   Alert alert;
                   alert.name = QStringLiteral("saveFailedAlert");
                   // The file being written, which Save As may have named anew, not the document's.
                   alert.text = QStringLiteral("%1 couldn't be saved.").arg(quoted(fileName));
                   alert.detail = QString::fromStdString(outcome.error().reason);
                   presentAlert(this, alert);
                 }
                 if (done) done(outcome.has_value());
               });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeApproved_ || undoStack_.isClean()) {
    event->accept();
    // Saved, unchanged or answered Don't Save: nothing is left to recover.
    if (autosaver_) autosaver_->discard();
    emit closeAnswered(true);
    return;
  }
  event->ignore();
  askToSave();
}

void MainWindow::askToSave() {
  Alert alert;
  alert.name = QStringLiteral("saveChangesAlert");
  alert.text = QStringLiteral("Do you want to save the changes to %1?").arg(quoted(displayName()));
  alert.buttons = {
      {{}, QMessageBox::AcceptRole, QMessageBox::Save},
      {QStringLiteral("Don't Save"), QMessageBox::DestructiveRole, QMessageBox::Discard},
      {{}, QMessageBox::RejectRole, QMessageBox::Cancel}};
  alert.defaultButton = 0;
  presentAlert(this, alert, [this](std::optional<std::size_t> answer) {
    if (answer == 1u) {
      closeApproved_ = true;
      close();
    } else if (answer == 0u) {
      // The window closes only once its save succeeded.
      save([this](bool saved) {
        if (saved) {
          closeApproved_ = true;
          close();
        } else {
          emit closeAnswered(false);
        }
      });
    } else {
      emit closeAnswered(false);
    }
  });
}

}  // namespace quorvale::app
