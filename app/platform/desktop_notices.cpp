/*
 * Sends notifications and a launcher count over the session bus without ever blocking the caller.
 * Requests that need an answer go through whenAnswered, which runs the next step when the reply
 * arrives, so checkServer and the first notify are chains of callbacks. notify asks the server
 * once whether it reads markup, keeps the answer in serverReadsMarkup_, and hands the text to
 * post. The bus is fetched anew for each request, and a disconnected one ends it quietly.
 */
#include "app/platform/desktop_notices.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <utility>

namespace quorvale::app {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

// Runs `then` with the reply once it arrives, on `context`'s thread; never when `context` went.
template <typename Then>
void whenAnswered(QObject* context, const QDBusPendingCall& call, Then then) {
  // The watcher is a child of `context` and the connection is bound to it, so callbacks that
  // capture `this` cannot run after that object is destroyed.
  auto* watcher = new QDBusPendingCallWatcher(call, context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [watcher, then = std::move(then)] {
                     // Deletion is deferred because the watcher is still emitting `finished` and
                     // `then` is about to read the reply from it.
                     watcher->deleteLater();
                     then(*watcher);
                   });
}

// Servers that read markup take a small subset of HTML; only these three change what shows.
QString escapedMarkup(QString text) {
  // The ampersand must go first: "<b>" becomes "&lt;b&gt;", while replacing it last would turn
  // that into "&amp;lt;b&amp;gt;".
  text.replace(u'&', QStringLiteral("&amp;"));
  text.replace(u'<', QStringLiteral("&lt;"));
  text.replace(u'>', QStringLiteral("&gt;"));
  return text;
}

}  // namespace

DesktopNotices::DesktopNotices(DesktopNoticesOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

QString DesktopNotices::desktopEntry() const {
  return options_.desktopEntry.value_or(QGuiApplication::desktopFileName());
}

void DesktopNotices::checkServer(std::function<void(bool available)> done) {
  const QDBusConnection bus = options_.sessionBus();
  if (!bus.isConnected()) {
    // Here `done` runs before checkServer returns; on the other paths it runs later, from the
    // event loop.
    done(false);
    return;
  }
  // The bus daemon's interface has the same name as its service, hence busService twice.
  const QDBusMessage owned = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                            QStringLiteral("NameHasOwner"))
                             << notificationsService;
  whenAnswered(this, bus.asyncCall(owned),
               [this, bus, done = std::move(done)](QDBusPendingCallWatcher& answer) {
                 const QDBusPendingReply<bool> reply = answer;
                 if (reply.isValid() && reply.value()) {
                   done(true);
                   return;
                 }
                 // No running owner, or an error reply, is not yet a no: the bus may be able to
                 // start a server on demand, so the names it can activate decide.
                 const QDBusMessage activatable = QDBusMessage::createMethodCall(
                     busService, busPath, busService, QStringLiteral("ListActivatableNames"));
                 whenAnswered(this, bus.asyncCall(activatable),
                              [done](QDBusPendingCallWatcher& names) {
                                const QDBusPendingReply<QStringList> list = names;
                                done(list.isValid() && list.value().contains(notificationsService));
                              });
               });
}

void DesktopNotices::notify(const QString& summary, const QString& body) {
  const QDBusConnection bus = options_.sessionBus();
  if (!bus.isConnected()) return;
  // Tests whether an answer is stored, not what it was: a stored false also skips the question and
  // posts the body unescaped.
  if (serverReadsMarkup_) {
    post(summary, body, *serverReadsMarkup_);
    return;
  }
  const QDBusMessage capabilities =
      QDBusMessage::createMethodCall(notificationsService, notificationsPath, notificationsService,
                                     QStringLiteral("GetCapabilities"));
  // `summary` and `body` are captured as copies, since the caller's strings may be gone when the
  // reply comes.
  whenAnswered(this, bus.asyncCall(capabilities),
               [this, summary, body](QDBusPendingCallWatcher& answer) {
                 const QDBusPendingReply<QStringList> reply = answer;
                 // No answer means no server: posting would fail the same way, so stop here.
                 if (!reply.isValid()) return;
                 serverReadsMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                 post(summary, body, *serverReadsMarkup_);
               });
}

void DesktopNotices::post(const QString& summary, const QString& body, bool escapeMarkup) {
  // Checked again because the connection may have dropped while notify waited for the
  // capabilities.
  const QDBusConnection bus = options_.sessionBus();
  if (!bus.isConnected()) return;
  QVariantMap hints;
  const QString entry = desktopEntry();
  if (!entry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), entry);
  QDBusMessage call = QDBusMessage::createMethodCall(
      notificationsService, notificationsPath, notificationsService, QStringLiteral("Notify"));
  // The argument order and the integer types are fixed by the Notify method's signature. The id 0
  // asks for a new notification instead of replacing one, and -1 leaves the timeout to the server.
  // Only the body is escaped, as the markup capability concerns the body alone.
  call << QStringLiteral("Quorvale") << uint{0} << QString() << summary
       << (escapeMarkup ? escapedMarkup(body) : body) << QStringList() << hints << int{-1};
  // The reply (the notification's number) is of no use: nothing replaces or closes it later.
  call.setAutoStartService(true);
  bus.asyncCall(call);
}

void DesktopNotices::showCount(int count) {
  const QDBusConnection bus = options_.sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      QStringLiteral("/com/canonical/unity/launcherentry/quorvale"),
      QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
  QVariantMap properties;
  // A negative count is treated as zero: 3 gives 3 and visible, -2 gives 0 and hidden.
  properties.insert(QStringLiteral("count"), qint64{count > 0 ? count : 0});
  properties.insert(QStringLiteral("count-visible"), count > 0);
  QString entry = desktopEntry();
  if (!entry.endsWith(QStringLiteral(".desktop"))) entry += QStringLiteral(".desktop");
  signal << QStringLiteral("application://") + entry << properties;
  bus.send(signal);
}

}  // namespace quorvale::app
