#include "app/shell/document_controller.hpp"

#include <QFileDialog>
#include <QMessageBox>

#include "app/shell/main_window.hpp"
#include "app/workspace/preferences.hpp"

namespace quorvale::app {

DocumentController::DocumentController(RecentProjects recent, QObject* parent)
    : QObject(parent), recent_(std::move(recent)) {}

DocumentController::~DocumentController() {
  for (const auto& window : windows_) delete window.data();
}

std::vector<MainWindow*> DocumentController::windows() const {
  std::vector<MainWindow*> out;
  for (const auto& window : windows_)
    if (window) out.push_back(window.data());
  return out;
}

MainWindow* DocumentController::makeWindow(std::unique_ptr<QuorvaleDocument> document,
                                           QString untitledName) {
  auto* window = new MainWindow(*this, std::move(document), std::move(untitledName));
  windows_.emplace_back(window);
  // A closing window leaves the list at once; its deletion follows later.
  connect(window, &MainWindow::closeAnswered, this, [this, window](bool closing) {
    if (!closing) return;
    std::erase_if(windows_, [window](const auto& w) { return w.isNull() || w.data() == window; });
    emit windowsChanged();
  });
  connect(window, &QObject::destroyed, this, [this] {
    std::erase_if(windows_, [](const auto& w) { return w.isNull(); });
    emit windowsChanged();
  });
  window->show();
  return window;
}

MainWindow* DocumentController::newDocument() {
  ++untitledCount_;
  const QString name = untitledCount_ == 1 ? QStringLiteral("Untitled")
                                           : QStringLiteral("Untitled %1").arg(untitledCount_);
  return makeWindow(std::make_unique<QuorvaleDocument>(Preferences::shared().newProjectTemplate()),
                    name);
}

MainWindow* DocumentController::openFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(file, error);
  const auto& wanted = error ? file : canonical;
  for (MainWindow* window : windows()) {
    const auto& open = window->document().fileURL();
    if (open && std::filesystem::weakly_canonical(*open, error) == wanted) {
      window->raise();
      window->activateWindow();
      return window;
    }
  }
  auto document = QuorvaleDocument::open(wanted);
  if (!document) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvale"),
                                QStringLiteral("\u201C%1\u201D couldn't be opened.")
                                    .arg(QString::fromStdString(wanted.filename().string())),
                                QMessageBox::Ok);
    box->setObjectName(QStringLiteral("openFailedAlert"));
    box->setInformativeText(QString::fromStdString(document.error().reason));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return nullptr;
  }
  (*document)->setFileURL(wanted);
  recent_.note(wanted);
  return makeWindow(std::move(*document), QString());
}

void DocumentController::showOpenDialog(QWidget* parent) {
  auto* dialog = new QFileDialog(parent, QStringLiteral("Open"));
  dialog->setObjectName(QStringLiteral("openDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QStringLiteral("Quorvale Project (*.quorvale)"));
  dialog->setDefaultSuffix(QStringLiteral("quorvale"));
  dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  connect(dialog, &QFileDialog::fileSelected, this,
          [this](const QString& path) { openFile(path.toStdString()); });
  dialog->open();
}

void DocumentController::quit() {
  if (quitting_) return;
  quitting_ = true;
  closeNextForQuit();
}

void DocumentController::closeNextForQuit() {
  const auto open = windows();
  if (open.empty()) {
    quitting_ = false;
    emit quitFinished(true);
    return;
  }
  MainWindow* window = open.front();
  connect(
      window, &MainWindow::closeAnswered, this,
      [this](bool closing) {
        if (!closing) {
          quitting_ = false;
          emit quitFinished(false);
          return;
        }
        // Go on once the window has gone.
        QMetaObject::invokeMethod(this, &DocumentController::closeNextForQuit,
                                  Qt::QueuedConnection);
      },
      Qt::SingleShotConnection);
  window->close();
}

}  // namespace quorvale::app
