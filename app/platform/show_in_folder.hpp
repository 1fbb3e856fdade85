#pragma once

// Shows files in the desktop's file manager with the files selected, through the file
// manager's session-bus interface; where no file manager answers there, the folder of the
// first file opens as an ordinary location instead. Never runs a shell command and never
// waits: without a bus or any file manager nothing happens and nothing fails.

#include <QDBusConnection>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <vector>

namespace quorvale::app {

struct ShowInFolderOptions {
  // Where to ask; called for every request.
  std::function<QDBusConnection()> sessionBus = [] { return QDBusConnection::sessionBus(); };
  // Opens a folder when no file manager takes the request.
  std::function<bool(const QUrl&)> openFolder;
};

class ShowInFolder : public QObject {
  Q_OBJECT

 public:
  explicit ShowInFolder(ShowInFolderOptions options = {}, QObject* parent = nullptr);

  // The process's service, made on first use.
  static ShowInFolder& shared();

  // The `file://` addresses the file manager is handed.
  static QStringList fileUris(const std::vector<std::filesystem::path>& files);

  void show(const std::vector<std::filesystem::path>& files);

 signals:
  // After each request: whether a file manager took it, else whether the folder opened.
  void shown(bool byFileManager, bool opened);

 private:
  void openFolderOf(const std::filesystem::path& file);

  ShowInFolderOptions options_;
};

}  // namespace quorvale::app
