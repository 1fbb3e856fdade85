#pragma once

// The desktop's end-of-job signals, over the session bus: a notification through the
// notification server, and a count on the application's launcher entry (docks and panels that
// follow the launcher-entry signal show it; the others ignore it).
//
// Every call is asynchronous and best effort: without a bus or a server nothing happens and
// nothing fails, and the caller never waits for the desktop.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quorvale::app {

struct DesktopNoticesOptions {
  // Where to ask; called for every request.
  std::function<QDBusConnection()> sessionBus = [] { return QDBusConnection::sessionBus(); };
  // The application's desktop file name, which the server and the launcher match the notices
  // with; read at each request when none is given.
  std::optional<QString> desktopEntry;
};

class DesktopNotices : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotices(DesktopNoticesOptions options = {}, QObject* parent = nullptr);

  // Whether a notification server owns its name or can be started for it; `done` runs on this
  // object's thread, with false at once when there is no bus.
  void checkServer(std::function<void(bool available)> done);

  // Shows a notification: the application's name, `summary` as its title, `body` as its text,
  // no actions, the server's own timeout. Text that the server would read as markup is escaped.
  void notify(const QString& summary, const QString& body);

  // Puts `count` on the launcher entry; 0 takes it away.
  void showCount(int count);

 private:
  void post(const QString& summary, const QString& body, bool escapeMarkup);
  QString desktopEntry() const;

  DesktopNoticesOptions options_;
  std::optional<bool> serverReadsMarkup_;  // asked once per server connection
};

}  // namespace quorvale::app
