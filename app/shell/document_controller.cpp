#include "app/shell/document_controller.hpp"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <utility>

#include "app/document/document_saving.hpp"
#include "app/kit/screen_fit.hpp"
#include "app/platform/termination_signals.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/test_environment.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/preferences_window.hpp"
#include "app/workspace/file_panels.hpp"
#include "app/workspace/repair_notice.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/file_stamp.hpp"

namespace quorvale::app {

DocumentController::DocumentController(RecentProjects recent, QObject* parent)
    : QObject(parent), recent_(std::move(recent)) {
  NewDocumentSlot::setRequester([this] { newDocument(); });
}

DocumentController::~DocumentController() {
  NewDocumentSlot::setRequester({});
  // Closing windows too, whose deletion is still queued. Each window leaves the lists as it
  // goes, so the loop walks a list of its own.
  windows_.clear();
  for (const auto& window : std::exchange(made_, {})) delete window.data();
  // It is bound to the shared preferences, which may go right after the controller.
  delete preferencesWindow_.data();
}

PreferencesWindow* DocumentController::preferencesWindow() const {
  return preferencesWindow_.data();
}

PreferencesWindow* DocumentController::showPreferences() {
  if (!preferencesWindow_) preferencesWindow_ = new PreferencesWindow(Preferences::shared());
  preferencesWindow_->show();
  preferencesWindow_->raise();
  preferencesWindow_->activateWindow();
  return preferencesWindow_.data();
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
  made_.emplace_back(window);
  // A closing window leaves the list at once; its deletion follows later.
  connect(window, &MainWindow::closeAnswered, this, [this, window](bool closing) {
    if (!closing) return;
    std::erase_if(windows_, [window](const auto& w) { return w.isNull() || w.data() == window; });
    emit windowsChanged();
  });
  connect(window, &QObject::destroyed, this, [this] {
    std::erase_if(windows_, [](const auto& w) { return w.isNull(); });
    std::erase_if(made_, [](const auto& w) { return w.isNull(); });
    emit windowsChanged();
  });
  if (const TestEnvironment* environment = TestEnvironment::current())
    environment->prepareWindow(*window);
  else
    keepWithinScreen(*window);  // a test run gives its windows the sizes its checks expect
  window->show();
  for (const Alert& alert : std::exchange(alertsForNextWindow_, {})) presentAlert(window, alert);
  return window;
}

void DocumentController::presentOverAWindow(Alert alert) {
  const auto open = windows();
  if (open.empty()) {
    alertsForNextWindow_.push_back(std::move(alert));
    return;
  }
  QWidget* over = open.front();
  for (MainWindow* window : open)
    if (window->isActiveWindow()) over = window;
  presentAlert(over, alert);
}

QString DocumentController::nextUntitledName() {
  // A name a recovered window already took is passed over.
  const auto taken = [this](const QString& name) {
    return std::ranges::any_of(
        windows(), [&](const MainWindow* window) { return window->displayName() == name; });
  };
  QString name;
  do {
    ++untitledCount_;
    name = untitledCount_ == 1 ? QStringLiteral("Untitled")
                               : QStringLiteral("Untitled %1").arg(untitledCount_);
  } while (taken(name));
  return name;
}

MainWindow* DocumentController::newDocument() {
  // The sample project, when it asked for a window of its own, else the new-project template.
  std::optional<Project> pending = NewDocumentSlot::take();
  Project project = pending ? std::move(*pending) : Preferences::shared().newProjectTemplate();
  return makeWindow(std::make_unique<QuorvaleDocument>(std::move(project)), nextUntitledName());
}

void DocumentController::setAutosave(std::filesystem::path folder, AutosaveTiming timing) {
  autosaveFolder_ = std::move(folder);
  autosaveTiming_ = timing;
}

void DocumentController::offerRecovery() {
  if (autosaveFolder_.empty() || TestEnvironment::current()) return;
  const bool offering = !recoveries_.empty();
  for (auto& slot : AutosaveSlot::findAbandoned(autosaveFolder_))
    recoveries_.push_back(std::move(slot));
  if (!offering) offerNextRecovery();
}

void DocumentController::tellUnfinishedExports(std::vector<std::filesystem::path> destinations) {
  if (TestEnvironment::current()) return;
  unfinishedExports_.insert(unfinishedExports_.end(), destinations.begin(), destinations.end());
  if (!askingAboutRecovery_) tellUnfinishedExportsNow();
}

void DocumentController::tellUnfinishedExportsNow() {
  if (unfinishedExports_.empty()) return;
  const auto destinations = std::exchange(unfinishedExports_, {});
  const auto quotedPath = [](const std::filesystem::path& path) {
    return QStringLiteral("\u201C%1\u201D").arg(QString::fromStdString(path.string()));
  };
  Alert alert;
  alert.name = QStringLiteral("unfinishedExportAlert");
  alert.icon = QMessageBox::Information;
  if (destinations.size() == 1) {
    alert.text = QStringLiteral("The export to \u201C%1\u201D didn't finish.")
                     .arg(QString::fromStdString(destinations.front().filename().string()));
    alert.detail = QStringLiteral(
                       "Quorvale ended before it was done, so %1 was left as it "
                       "was. Export again to make it.")
                       .arg(quotedPath(destinations.front()));
  } else {
    QStringList paths;
    for (const auto& destination : destinations) paths << quotedPath(destination);
    alert.text = QStringLiteral("%1 exports didn't finish.").arg(destinations.size());
    alert.detail = QStringLiteral(
                       "Quorvale ended before they were done, so these were left as "
                       "they were: %1. Export again to make them.")
                       .arg(paths.join(QStringLiteral(", ")));
  }
  presentOverAWindow(std::move(alert));
}

void DocumentController::offerNextRecovery() {
  askingAboutRecovery_ = false;
  const auto open = windows();
  if (recoveries_.empty()) return tellUnfinishedExportsNow();
  if (open.empty()) {
    // Nothing to ask over: the copies stay for the next launch.
    recoveries_.clear();
    return;
  }
  MainWindow* host = open.front();
  // What the question's answer acts on; shared by its handlers.
  struct Offer {
    AutosaveSlot slot;
    std::optional<std::filesystem::path> file;
    std::unique_ptr<QuorvaleDocument> document;
    bool answered = false;
  };
  auto offer = std::make_shared<Offer>(Offer{std::move(recoveries_.front()), {}, {}});
  recoveries_.pop_front();
  offer->file = offer->slot.documentFile();
  // As its window was named: its file's name, else the untitled name it had.
  const QString untitledName =
      QString::fromStdString(offer->slot.documentName().value_or("Untitled"));
  const QString name =
      offer->file ? QString::fromStdString(offer->file->stem().string()) : untitledName;
  QString problem;
  if (auto opened = QuorvaleDocument::open(offer->slot.copyFile()))
    offer->document = std::move(*opened);
  else
    problem = QString::fromStdString(opened.error().reason);

  Alert alert;
  alert.name = QStringLiteral("recoveryAlert");
  if (offer->document) {
    alert.text = QStringLiteral("Recover the unsaved changes to \u201C%1\u201D?").arg(name);
    alert.detail = QStringLiteral("Quorvale ended before they were saved.");
    alert.buttons.push_back({QStringLiteral("Recover"), QMessageBox::AcceptRole});
  } else {
    alert.text =
        QStringLiteral("The unsaved changes to \u201C%1\u201D can't be recovered.").arg(name);
    alert.detail = problem;
  }
  alert.buttons.push_back({QStringLiteral("Discard"), QMessageBox::DestructiveRole});
  alert.defaultButton = 0;
  const std::optional<std::size_t> recover =
      offer->document ? std::optional<std::size_t>(0) : std::nullopt;
  const std::size_t discard = alert.buttons.size() - 1;
  askingAboutRecovery_ = true;
  QMessageBox* box = presentAlert(
      host, alert,
      [this, recover, discard, offer, untitledName](std::optional<std::size_t> answer) {
        offer->answered = true;
        if (recover && answer == recover) {
          MainWindow* window =
              makeWindow(std::move(offer->document), offer->file ? QString() : untitledName);
          if (offer->file) {
            window->document().setFileURL(*offer->file);
            // The changes replace the file as it is now; a later change to it is asked about.
            window->document().setFileStamp(fileStampOf(*offer->file));
          }
          window->continueRecovered(std::move(offer->slot));
        } else if (answer == discard) {
          offer->slot.remove();
        }
        QMetaObject::invokeMethod(this, &DocumentController::offerNextRecovery,
                                  Qt::QueuedConnection);
      });
  // A host window that goes away unanswered leaves the copy for the next launch.
  connect(box, &QObject::destroyed, this, [this, offer] {
    if (offer->answered) return;
    offer->slot.release();
    QMetaObject::invokeMethod(this, &DocumentController::offerNextRecovery, Qt::QueuedConnection);
  });
}

void DocumentController::keepUnsavedChanges() {
  const auto open = windows();
  for (MainWindow* window : open)
    if (Autosaver* autosaver = window->autosaver()) autosaver->stop();
  // Saves and copies under way give up rather than hold the ending up, as a slow or hung disk
  // would until the session manager kills the process with the changes unkept: each file
  // they were replacing stays as it was, and none of them lands after the copies written
  // here. Those that finished report first, since a saved document needs no copy.
  abandonWritesUnderWay();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  for (MainWindow* window : windows())
    if (Autosaver* autosaver = window->autosaver()) autosaver->writeNow();
}

void DocumentController::endOn(TerminationSignals& termination) {
  connect(&termination, &TerminationSignals::received, this, [this] {
    keepUnsavedChanges();
    // Not quit(): that would close the windows, and they would ask about their changes.
    QCoreApplication::exit(0);
  });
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
    Alert alert;
    alert.name = QStringLiteral("openFailedAlert");
    alert.text = QStringLiteral("\u201C%1\u201D couldn't be opened.")
                     .arg(QString::fromStdString(wanted.filename().string()));
    alert.detail = QString::fromStdString(document.error().reason);
    presentOverAWindow(std::move(alert));
    return nullptr;
  }
  (*document)->setFileURL(wanted);
  recent_.note(wanted);
  // What saves of it that a crash cut short left beside it goes, away from the GUI thread.
  QThreadPool::globalInstance()->start([wanted] { removeAbandonedTemporaries(wanted); });
  const ProjectCodec::DecodeReport report =
      (*document)->decodeReport().value_or(ProjectCodec::DecodeReport{});
  MainWindow* window = makeWindow(std::move(*document), QString());
  if (ProjectCodec::repairedAsRead(report)) {
    Alert alert;
    alert.name = QStringLiteral("repairedAlert");
    alert.icon = QMessageBox::Information;
    alert.text = QStringLiteral("\u201C%1\u201D was repaired as it opened.")
                     .arg(QString::fromStdString(wanted.filename().string()));
    alert.detail = repairNoticeDetail(report);
    presentAlert(window, alert);
    // The project differs from its file: closing asks before the repair replaces the file,
    // or is lost.
    window->undoStack().resetClean();
  }
  return window;
}

void DocumentController::showOpenDialog(QWidget* parent) {
  QFileDialog* dialog = makeFilePanel(parent, QStringLiteral("Open"), QString(), QString());
  dialog->setObjectName(QStringLiteral("openDialog"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(projectNameFilter);
  dialog->setDefaultSuffix(QStringLiteral("quorvale"));
  connect(dialog, &QFileDialog::fileSelected, this,
          [this](const QString& path) { openFile(localPath(path)); });
  openFilePanel(dialog);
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
