/*
 * Asks the desktop's file manager over D-Bus to show files, and opens the first file's folder when
 * the bus is not connected or the call fails. The request is asynchronous: show returns and a
 * watcher's handler deals with the reply. shown is therefore emitted before show returns when
 * there is no bus, and later from the event loop otherwise.
 */
#include "app/platform/show_in_folder.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <utility>

namespace quorvale::app {

namespace {
const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");
}  // namespace

ShowInFolder::ShowInFolder(ShowInFolderOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  if (!options_.openFolder)
    options_.openFolder = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

ShowInFolder& ShowInFolder::shared() {
  static ShowInFolder* const instance = new ShowInFolder();
  return *instance;
}

QStringList ShowInFolder::fileUris(const std::vector<std::filesystem::path>& files) {
  QStringList uris;
  uris.reserve(static_cast<qsizetype>(files.size()));
  for (const auto& file : files)
    uris.push_back(
        QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded));
  return uris;
}

void ShowInFolder::show(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return;
  QDBusConnection bus = options_.sessionBus();
  if (!bus.isConnected()) {
    openFolderOf(files.front());
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("ShowItems"));
  call << fileUris(files) << QString();
  // As a child of this object the watcher goes with it, and the first path is copied because the
  // reply comes after the caller's vector may be gone.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, first = files.front()](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            if (QDBusPendingReply<> reply = *finished; !reply.isError()) {
              emit shown(true, true);
              return;
            }
            openFolderOf(first);
          });
}

void ShowInFolder::openFolderOf(const std::filesystem::path& file) {
  const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()));
  const bool opened = options_.openFolder(folder);
  emit shown(false, opened);
}

}  // namespace quorvale::app
