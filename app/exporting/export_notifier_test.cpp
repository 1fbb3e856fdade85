/*
 * Runs ExportNotifier against a private session bus and checks what really arrives there. A fake
 * notification server records the notifications, a listener records the launcher updates, and the
 * fixture's notifier talks to both over a connection of its own. All of them live in this process,
 * so bus traffic shows up only while events are processed, whereas the count, the recorded notices
 * and the attention calls change at once. The tests outside the fixture do without that bus: they
 * use no system, an unreachable address, or just the notice texts.
 */
#include "app/exporting/export_notifier.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/platform/desktop_notices.hpp"
#include "app/platform/private_session_bus.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"

namespace export_notifier_test {

using namespace std::chrono_literals;
using quorvale::ExportResult;
using quorvale::app::DesktopNotices;
using quorvale::app::DesktopNoticesOptions;
using quorvale::app::ExportNotice;
using quorvale::app::ExportNotifier;
using quorvale::app::Preferences;
using quorvale::app::PrivateSessionBus;
namespace qt_test = quorvale::app::qt_test;
using Permission = ExportNotifier::Permission;

// The class info sets the interface name under which the slots are exported. Slot names and
// parameter types form the D-Bus methods, so they must match what a client of the freedesktop
// notification interface calls.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // Keeps the arguments the tests compare; the replaced id and the icon are dropped on arrival.
  struct Call {
    QString application;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
  };

  explicit FakeNotificationServer(bool readsMarkup) : readsMarkup_(readsMarkup) {}

  std::vector<Call> calls;

 public slots:
  // The "body-markup" entry tells a client that the body is read as markup, which is what decides
  // whether the notifier's text gets escaped.
  QStringList GetCapabilities() {
    return readsMarkup_ ? QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
                        : QStringList{QStringLiteral("body")};
  }
  uint Notify(const QString& application, uint /*replaces*/, const QString& /*icon*/,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int timeout) {
    calls.push_back({application, summary, body, actions, hints, timeout});
    // The call is stored first, so the ids start at 1; the interface doesn't allow 0 as an id.
    return static_cast<uint>(calls.size());
  }

 private:
  bool readsMarkup_;
};

// Hears the launcher-entry signals every sender on the bus emits.
class LauncherListener : public QObject {
  Q_OBJECT

 public:
  struct Update {
    QString application;
    qint64 count = 0;
    bool visible = false;
  };

  explicit LauncherListener(const QString& address)
      : bus_(QDBusConnection::connectToBus(address, QStringLiteral("launcher-listener"))) {
    // The empty service and path match any sender and any object, so the listener needs no
    // knowledge of the path the notifier uses.
    bus_.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                 QStringLiteral("Update"), this, SLOT(heard(QString, QVariantMap)));
  }
  ~LauncherListener() override {
    // Qt keeps connections by name. Without this, a later listener would be handed the old
    // connection instead of one to its own test's bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("launcher-listener"));
  }
  // A copy's destructor would close the named connection that the original still uses.
  LauncherListener(const LauncherListener&) = delete;
  LauncherListener& operator=(const LauncherListener&) = delete;

  std::vector<Update> updates;

 public slots:
  void heard(const QString& application, const QVariantMap& properties) {
    // A property the update doesn't carry reads as 0 or false, so an update without
    // "count-visible" counts as hidden.
    updates.push_back({application, properties.value(QStringLiteral("count")).toLongLong(),
                       properties.value(QStringLiteral("count-visible")).toBool()});
  }

 private:
  QDBusConnection bus_;
};

// Each test gets a fresh fixture, and with it a new bus and an attention count of 0.
class ExportNotifierOnBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running on a machine that can't start a bus.
    if (bus_.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
  }
  // Closes the connections by name so the next user of these names connects afresh. The markup
  // test also calls this between its rounds.
  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
  }

  // Offers a notification server on the private bus.
  FakeNotificationServer& offerServer(bool readsMarkup = false) {
    // A second call destroys the previous server, so a reference from an earlier call must not be
    // used after this.
    server_ = std::make_unique<FakeNotificationServer>(readsMarkup);
    QDBusConnection bus =
        QDBusConnection::connectToBus(bus_.address(), QStringLiteral("notification-server"));
    // The object is registered before the service name is claimed, so a client that sees the name
    // also finds the object behind it.
    bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), server_.get(),
                       QDBusConnection::ExportAllSlots);
    EXPECT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    return *server_;
  }

  // A notifier in the background, talking to the private bus, counting its attention calls,
  // whose user asked for notifications unless `asked` says otherwise.
  std::unique_ptr<ExportNotifier> backgroundNotifier(bool asked = true,
                                                     Preferences* preferences = nullptr) {
    DesktopNoticesOptions options;
    // The address is captured by value because the factory is kept in the options and may run
    // after this function has returned.
    options.sessionBus = [address = bus_.address()] {
      return QDBusConnection::connectToBus(address, QStringLiteral("notifier-client"));
    };
    options.desktopEntry = QStringLiteral("quorvale");
    auto notifier = std::make_unique<ExportNotifier>(
        true, std::make_unique<DesktopNotices>(options), preferences);
    // Replacing both hooks makes the result independent of whether the test process has an active
    // window.
    notifier->isAppActive = [] { return false; };
    notifier->requestAttention = [this](QWidget*) { ++alerts_; };
    // This only starts the question to the bus. The caller still sees "not determined" until
    // events are processed.
    if (asked) notifier->requestPermission();
    return notifier;
  }

  // Declared first, so the application exists before the bus and the server and is destroyed after
  // them.
  qt_test::TestApplication application_;
  PrivateSessionBus bus_;
  std::unique_ptr<FakeNotificationServer> server_;
  int alerts_ = 0;
};

TEST_F(ExportNotifierOnBus, BackgroundNoticesCountNotifyAndAskForAttention) {
  FakeNotificationServer& server = offerServer();
  LauncherListener launcher(bus_.address());
  auto notifier = backgroundNotifier();
  // The request has been sent, but its answer needs the event loop, so the permission can't have
  // changed yet.
  EXPECT_EQ(notifier->permission(), Permission::notDetermined);
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return notifier->permission() == Permission::allowed; }));

  for (int i = 1; i <= 3; ++i) {
    notifier->notify(QStringLiteral("Export finished"), QStringLiteral("take %1").arg(i));
  }
  // The count and the attention calls are made inside notify, so they can be checked before any
  // event is processed.
  EXPECT_EQ(notifier->badgeCount(), 3);
  EXPECT_EQ(alerts_, 3);
  // Notifications and launcher updates reach different connections, so arrival of one says nothing
  // about the other and both are awaited.
  ASSERT_TRUE(qt_test::processEventsUntil(
      [&] { return server.calls.size() == 3 && launcher.updates.size() == 3; }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(server.calls[i].application, QStringLiteral("Quorvale"));
    EXPECT_EQ(server.calls[i].summary, QStringLiteral("Export finished"));
    // The texts count from 1 and the records from 0: record 0 holds "take 1" and a launcher count
    // of 1.
    EXPECT_EQ(server.calls[i].body, QStringLiteral("take %1").arg(i + 1));
    EXPECT_TRUE(server.calls[i].actions.isEmpty());
    EXPECT_EQ(server.calls[i].hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("quorvale"));
    // A timeout of -1 leaves it to the server how long the notification stays.
    EXPECT_EQ(server.calls[i].timeout, -1);
    EXPECT_EQ(launcher.updates[i].application, QStringLiteral("application://quorvale.desktop"));
    EXPECT_EQ(launcher.updates[i].count, i + 1);
    EXPECT_TRUE(launcher.updates[i].visible);
  }
  EXPECT_EQ(notifier->delivered().size(), 3u);

  // Called directly, since the test process doesn't really change its state. Clearing the count
  // sends a fourth update, which hides it.
  notifier->applicationBecameActive();
  EXPECT_EQ(notifier->badgeCount(), 0);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return launcher.updates.size() == 4; }));
  EXPECT_FALSE(launcher.updates[3].visible);
  EXPECT_EQ(notifier->delivered().size(), 3u);

  // The count starts over: after 3 and the reset to 0, the next notice shows 1, not 4.
  notifier->notify(QStringLiteral("Export finished"), QStringLiteral("again"));
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return launcher.updates.size() == 5; }));
  EXPECT_EQ(launcher.updates[4].count, 1);
}

// Until the user asks once, a server on the bus shows nothing and is not even asked; the
// answer to the one press is kept, so the next launch asks the bus by itself.
TEST_F(ExportNotifierOnBus, NotificationsWaitForTheUsersOnePressWhichIsKept) {
  FakeNotificationServer& server = offerServer();
  LauncherListener launcher(bus_.address());
  QTemporaryDir folder;
  const std::filesystem::path file =
      folder.filePath(QStringLiteral("preferences.json")).toStdString();
  {
    // Declared before the notifier, which holds a plain pointer to it, so that it is destroyed
    // after the notifier.
    Preferences preferences(file, 0ms);
    auto notifier = backgroundNotifier(false, &preferences);
    // Gives the refresh queued by the constructor time to run. It finds that the user hasn't asked
    // and leaves the permission alone.
    qt_test::processEventsFor(200ms);
    EXPECT_EQ(notifier->permission(), Permission::notDetermined);
    notifier->notify(QStringLiteral("Export finished"), QStringLiteral("unasked"));
    EXPECT_EQ(alerts_, 1);
    EXPECT_EQ(notifier->badgeCount(), 1);
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return launcher.updates.size() == 1; }));
    // There is no event to wait for when nothing should come, so a little more time is given for a
    // stray notification to show up.
    qt_test::processEventsFor(100ms);
    EXPECT_TRUE(server.calls.empty());

    notifier->requestPermission();
    ASSERT_TRUE(
        qt_test::processEventsUntil([&] { return notifier->permission() == Permission::allowed; }));
    EXPECT_TRUE(preferences.hasAskedForNotifications());
    notifier->notify(QStringLiteral("Export finished"), QStringLiteral("asked"));
    // Exactly one call, with the later text, shows that the earlier notice was not held back and
    // sent after the press.
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return server.calls.size() == 1; }));
    EXPECT_EQ(server.calls[0].body, QStringLiteral("asked"));
  }
  // The first preferences and notifier are gone by now, so the answer can have come only from the
  // file.
  Preferences reread(file, 0ms);
  EXPECT_TRUE(reread.hasAskedForNotifications());
  // Nobody presses here, so the permission can become allowed only through the refresh that the
  // constructor queues.
  auto next = backgroundNotifier(false, &reread);
  EXPECT_TRUE(
      qt_test::processEventsUntil([&] { return next->permission() == Permission::allowed; }));
}

TEST_F(ExportNotifierOnBus, WhileActiveNothingHappens) {
  FakeNotificationServer& server = offerServer();
  LauncherListener launcher(bus_.address());
  auto notifier = backgroundNotifier();
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return notifier->permission() == Permission::allowed; }));
  // Switched to active only after the permission is allowed, so the silence below comes from the
  // activity check and not from a lack of permission.
  notifier->isAppActive = [] { return true; };
  notifier->notify(QStringLiteral("Export finished"), QStringLiteral("body"));
  qt_test::processEventsFor(200ms);
  EXPECT_TRUE(notifier->delivered().empty());
  EXPECT_EQ(notifier->badgeCount(), 0);
  EXPECT_EQ(alerts_, 0);
  EXPECT_TRUE(server.calls.empty());
  EXPECT_TRUE(launcher.updates.empty());
}

// No server is offered, so the bus answers that there is none and the permission becomes denied.
// Launcher updates are broadcast signals and need no server, so the listener still hears one.
TEST_F(ExportNotifierOnBus, WithoutAServerNoticesStillCountAndAskForAttention) {
  LauncherListener launcher(bus_.address());
  auto notifier = backgroundNotifier();
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return notifier->permission() == Permission::denied; }));
  notifier->notify(QStringLiteral("Export finished"), QStringLiteral("body"));
  EXPECT_EQ(notifier->badgeCount(), 1);
  EXPECT_EQ(alerts_, 1);
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return launcher.updates.size() == 1; }));
}

TEST_F(ExportNotifierOnBus, MarkupIsEscapedOnlyForServersThatReadIt) {
  // Each round has its own server: the first takes plain text and must get the body unchanged, the
  // second reads markup and must get "<", ">" and "&" as entities. The curly quotes stay as they
  // are in both.
  for (const bool readsMarkup : {false, true}) {
    SCOPED_TRACE(readsMarkup);
    FakeNotificationServer& server = offerServer(readsMarkup);
    auto notifier = backgroundNotifier();
    ASSERT_TRUE(
        qt_test::processEventsUntil([&] { return notifier->permission() == Permission::allowed; }));
    notifier->notify(QStringLiteral("Export finished"), QStringLiteral("“a<b>&c.mp4” is ready"));
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return server.calls.size() == 1; }));
    EXPECT_EQ(server.calls[0].body, readsMarkup ? QStringLiteral("“a&lt;b&gt;&amp;c.mp4” is ready")
                                                : QStringLiteral("“a<b>&c.mp4” is ready"));
    // The notifier goes before its connection is closed. Closing the server's connection also
    // gives up the service name, which the next round must be able to claim.
    notifier.reset();
    TearDown();
  }
}

// A developer mode's run: notices are recorded for the self-check, and nothing reaches the
// bus, not even a connection, though a server and a listener are there.
TEST_F(ExportNotifierOnBus, WithoutTheSystemTheBusSeesNothing) {
  FakeNotificationServer& server = offerServer();
  LauncherListener launcher(bus_.address());
  // Counts how often the factory is run; 0 at the end shows that the given DesktopNotices never
  // opened a connection.
  int connections = 0;
  DesktopNoticesOptions options;
  options.sessionBus = [&connections, address = bus_.address()] {
    ++connections;
    return QDBusConnection::connectToBus(address, QStringLiteral("notifier-client"));
  };
  ExportNotifier notifier(false, std::make_unique<DesktopNotices>(options));
  notifier.isAppActive = [] { return false; };
  notifier.requestAttention = [this](QWidget*) { ++alerts_; };
  // The calls go through each path that could reach the bus: both permission requests, two notices
  // and the return to active.
  notifier.refreshPermission();
  notifier.requestPermission();
  notifier.notify(QStringLiteral("Export finished"), QStringLiteral("one"));
  notifier.notify(QStringLiteral("Export finished"), QStringLiteral("two"));
  notifier.applicationBecameActive();
  qt_test::processEventsFor(200ms);
  EXPECT_EQ(notifier.permission(), Permission::unavailable);
  EXPECT_EQ(notifier.delivered().size(), 2u);
  EXPECT_EQ(connections, 0);
  EXPECT_TRUE(server.calls.empty());
  EXPECT_TRUE(launcher.updates.empty());
  EXPECT_EQ(alerts_, 0);
}

// No desktop object is passed at all, so this also shows that none is needed. The permission stays
// unavailable even after a request, and the notices are kept in the order they came.
TEST(ExportNotifier, WithoutTheSystemNoticesAreOnlyRecorded) {
  qt_test::TestApplication application;
  int alerts = 0;
  ExportNotifier notifier(false);
  notifier.requestAttention = [&](QWidget*) { ++alerts; };
  notifier.isAppActive = [] { return false; };
  EXPECT_EQ(notifier.permission(), Permission::unavailable);
  notifier.refreshPermission();
  notifier.requestPermission();
  notifier.notify(QStringLiteral("Export finished"), QStringLiteral("one"));
  notifier.notify(QStringLiteral("Export of “Trip” failed"), QStringLiteral("two"));
  qt_test::processEventsFor(50ms);
  EXPECT_EQ(notifier.permission(), Permission::unavailable);
  EXPECT_EQ(notifier.delivered(),
            (std::vector<ExportNotice>{
                {QStringLiteral("Export finished"), QStringLiteral("one")},
                {QStringLiteral("Export of “Trip” failed"), QStringLiteral("two")}}));
  EXPECT_EQ(notifier.badgeCount(), 0);
  EXPECT_EQ(alerts, 0);
}

TEST(ExportNotifier, WithoutABusNothingFails) {
  qt_test::TestApplication application;
  DesktopNoticesOptions options;
  // Nothing listens at this address, so connecting fails. That must end as denied, like a bus
  // without a server, and the count and the attention call must still happen.
  options.sessionBus = [] {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                         QStringLiteral("no-bus"));
  };
  ExportNotifier notifier(true, std::make_unique<DesktopNotices>(options));
  notifier.isAppActive = [] { return false; };
  int alerts = 0;
  notifier.requestAttention = [&](QWidget*) { ++alerts; };
  notifier.requestPermission();
  EXPECT_TRUE(
      qt_test::processEventsUntil([&] { return notifier.permission() == Permission::denied; }));
  notifier.notify(QStringLiteral("Export finished"), QStringLiteral("body"));
  EXPECT_EQ(notifier.badgeCount(), 1);
  EXPECT_EQ(alerts, 1);
  QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

TEST(ExportNotice, BodiesNameTheFileItsLengthSizeAndBytes) {
  ExportResult result;
  result.url = "/home/user/Movies/out.mp4";
  result.size = {1920, 1080};
  // A whole number of seconds shows no decimals, while 23.9761 below is cut to three. Sizes use
  // steps of 1000, so 12,400,000 bytes read 12.4 MB and 840,000 read 840 KB.
  result.durationSeconds = 2;
  result.fileSize = 12'400'000;
  EXPECT_EQ(quorvale::app::finishedExportNotice(result),
            (ExportNotice{QStringLiteral("Export finished"),
                          QStringLiteral("“out.mp4” is ready · 2s · 1920 × 1080 · 12.4 MB")}));
  result.durationSeconds = 23.9761;
  result.fileSize = 840'000;
  EXPECT_EQ(quorvale::app::finishedExportNotice(result).body,
            QStringLiteral("“out.mp4” is ready · 23.976s · 1920 × 1080 · 840 KB"));
  // The failure's message becomes the body unchanged; the document's name appears in the title
  // alone.
  EXPECT_EQ(quorvale::app::failedExportNotice(QStringLiteral("Trip"), QStringLiteral("No room.")),
            (ExportNotice{QStringLiteral("Export of “Trip” failed"), QStringLiteral("No room.")}));
}

}  // namespace export_notifier_test

#include "export_notifier_test.moc"
