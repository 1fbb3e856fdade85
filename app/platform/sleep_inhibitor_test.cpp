/*
 * Drives SleepInhibitor against fake portal and login manager services on a private bus, and once
 * with no bus to reach. The fakes answer on the test's thread, and only while it delivers events,
 * so the tests wait with processEventsUntil instead of blocking. The inhibitor's helper thread
 * uses a connection of its own, so its calls travel through the daemon. Each fake records its
 * calls and shows a release as a closed request or a hung-up pipe, which the tests compare with
 * isHeld.
 */
#include "app/platform/sleep_inhibitor.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QTemporaryDir>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/private_session_bus.hpp"
#include "app/platform/qt_test_support.hpp"

namespace sleep_inhibitor_test {

using namespace std::chrono_literals;
using quorvale::app::PrivateSessionBus;
using quorvale::app::SleepInhibitor;
using quorvale::app::SleepInhibitorOptions;
namespace qt_test = quorvale::app::qt_test;

constexpr std::string_view exportReason = "Exporting a Quorvale video";
// Must stay the same text as exportReason: begin takes the one, and the fakes' recorded strings
// are compared with the other.
const QString exportReasonText = QStringLiteral("Exporting a Quorvale video");

enum class Answer {
  grant,
  refuse,
  hold,  // takes the call and answers only when told
};

// The class info gives the interface name that the inhibitor's Close call is addressed to; without
// it Qt would derive a name from the class, and the call would find no such interface.
class FakeRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

 public:
  bool closed = false;

 public slots:
  void Close() { closed = true; }
};

class FakePortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

 public:
  struct Call {
    QString window;
    uint flags = 0;
    QString reason;
    // Filled in for every call, also a refused one, though only granted and held calls have an
    // object there.
    QString requestPath;
  };

  FakePortal(QDBusConnection bus, Answer answer) : bus_(std::move(bus)), answer_(answer) {}

  std::vector<Call> calls;

  // False as well for a path that was never exported, such as that of a refused call.
  bool closed(const QString& path) const {
    const auto found = requests_.find(path);
    return found != requests_.end() && found->second->closed;
  }

  // Needs a call in hold mode that is still unanswered. The reply names the path of the latest
  // call, so the held call must be the last one made.
  void answerHeldCall() {
    ASSERT_TRUE(held_.has_value());
    bus_.send(held_->createReply(QVariant::fromValue(QDBusObjectPath(calls.back().requestPath))));
    held_.reset();
  }

 public slots:
  QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
    // The request is exported where the caller can find it without the answer.
    QString sender = message().service().mid(1);
    sender.replace(u'.', u'_');
    // Has to build the same path as the inhibitor does, or its Close would miss the request:
    // caller ":1.42" with token "quorvale3" gives ".../request/1_42/quorvale3".
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                             .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    // Recorded before the answer is chosen, so tests can wait for a call that is refused or held.
    calls.push_back({window, flags, options.value(QStringLiteral("reason")).toString(), path});
    if (answer_ == Answer::refuse) {
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not now"));
      return {};
    }
    auto request = std::make_unique<FakeRequest>();
    // Exported before any reply, so that a request still unanswered can already be closed.
    bus_.registerObject(path, request.get(), QDBusConnection::ExportAllSlots);
    requests_[path] = std::move(request);
    if (answer_ == Answer::hold) {
      // Qt then ignores the value returned below, and the caller hears nothing until
      // answerHeldCall replies to the saved message.
      setDelayedReply(true);
      held_ = message();
    }
    return QDBusObjectPath(path);
  }

 private:
  QDBusConnection bus_;
  Answer answer_;
  std::map<QString, std::unique_ptr<FakeRequest>> requests_;
  std::optional<QDBusMessage> held_;
};

// Hands out the write end of a pipe as the lock and keeps the read end, which tells when the last
// writer is gone.
class FakeLoginManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  struct Call {
    QString what;
    QString who;
    QString why;
    QString mode;
  };

  explicit FakeLoginManager(Answer answer) : answer_(answer) {}
  ~FakeLoginManager() override {
    for (const int fd : readEnds_) ::close(fd);
  }
  FakeLoginManager(const FakeLoginManager&) = delete;
  FakeLoginManager& operator=(const FakeLoginManager&) = delete;

  std::vector<Call> calls;

  // A lock is let go when every copy of the descriptor handed out is closed.
  bool released(std::size_t lock) const {
    // The index counts locks granted, not calls, since a refused call adds no read end. Nothing is
    // ever written to the pipe, so the poll, which does not wait, reports only the hang-up.
    pollfd watch{readEnds_.at(lock), POLLIN, 0};
    return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP) != 0;
  }

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    calls.push_back({what, who, why, mode});
    if (answer_ == Answer::refuse) {
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not now"));
      return {};
    }
    int ends[2];
    // Close-on-exec keeps a child process from inheriting the write end, which would make a lock
    // look held after its release.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
      return {};
    }
    readEnds_.push_back(ends[0]);
    // The original must be closed after this copy is made; left open in the test, it would keep
    // released from ever turning true.
    QDBusUnixFileDescriptor lock(ends[1]);  // keeps a copy of its own
    ::close(ends[1]);
    return lock;
  }

 private:
  Answer answer_;
  std::vector<int> readEnds_;
};

// The services a test offers: each name is owned only while its fake lives.
class Services {
 public:
  Services(const QString& address, std::optional<Answer> portal, std::optional<Answer> login)
      : name_(QStringLiteral("fake-services-%1").arg(++count)),
        bus_(QDBusConnection::connectToBus(address, name_)) {
    if (portal) {
      portal_ = std::make_unique<FakePortal>(bus_, *portal);
      // The object is in place before the name is claimed, so a caller that finds the service also
      // finds the object.
      bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_.get(),
                          QDBusConnection::ExportAllSlots);
      ok_ = bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    if (login) {
      login_ = std::make_unique<FakeLoginManager>(*login);
      bus_.registerObject(QStringLiteral("/org/freedesktop/login1"), login_.get(),
                          QDBusConnection::ExportAllSlots);
      ok_ = ok_ && bus_.registerService(QStringLiteral("org.freedesktop.login1"));
    }
  }
  // This only drops the name from Qt's list. The connection closes once its last copy goes, and
  // bus_ is destroyed after the fakes because it is declared before them.
  ~Services() { QDBusConnection::disconnectFromBus(name_); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  bool ok() const { return ok_ && bus_.isConnected(); }
  FakePortal* portal() const { return portal_.get(); }
  FakeLoginManager* login() const { return login_.get(); }

 private:
  // Gives each instance a connection name of its own: connectToBus with a name in use would return
  // the existing connection.
  static inline int count = 0;
  // Must stay ahead of bus_, whose initializer reads it.
  QString name_;
  QDBusConnection bus_;
  bool ok_ = true;
  std::unique_ptr<FakePortal> portal_;
  std::unique_ptr<FakeLoginManager> login_;
};

// Collects what the inhibitor reports, from its helper thread.
struct HeldLog {
  std::mutex mutex;
  std::vector<bool> changes;

  // Returns a copy made under the lock, so a test can compare it while the helper thread may still
  // append.
  std::vector<bool> snapshot() {
    const std::lock_guard lock(mutex);
    return changes;
  }
};

class SleepInhibitorOnBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus_.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
  }
  // The next test has another daemon. Without this, connectToBus would find the old name and
  // return the connection to the daemon that is gone.
  void TearDown() override { QDBusConnection::disconnectFromBus(clientName_); }

  // An inhibitor that takes both its buses from the private daemon.
  std::unique_ptr<SleepInhibitor> inhibitor(std::chrono::milliseconds callTimeout = 5s) {
    SleepInhibitorOptions options;
    // Captures copies because it runs on the helper thread. Both buses use one name, so the second
    // call returns the connection the first one made.
    const auto connect = [address = bus_.address(), name = clientName_] {
      return QDBusConnection::connectToBus(address, name);
    };
    options.sessionBus = connect;
    options.systemBus = connect;
    options.callTimeout = callTimeout;
    // Sharing ownership keeps the log alive for as long as the inhibitor can report to it.
    options.heldChanged = [log = log_](bool held) {
      const std::lock_guard lock(log->mutex);
      log->changes.push_back(held);
    };
    return std::make_unique<SleepInhibitor>(std::move(options));
  }

  // Declared first, so the application object exists before the other members and outlives them.
  qt_test::TestApplication application_;
  PrivateSessionBus bus_;
  QString clientName_ = QStringLiteral("inhibitor-client");
  std::shared_ptr<HeldLog> log_ = std::make_shared<HeldLog>();
};

TEST_F(SleepInhibitorOnBus, HoldsBothLocksWithTheReasonUntilTheLastEnd) {
  Services services(bus_.address(), Answer::grant, Answer::grant);
  ASSERT_TRUE(services.ok());
  FakePortal& portal = *services.portal();
  FakeLoginManager& login = *services.login();
  auto activity = inhibitor();

  activity->begin(exportReason);
  // isHeld turns true at the first grant, when the other service may not have seen its call yet,
  // so both calls are waited for as well.
  ASSERT_TRUE(qt_test::processEventsUntil(
      [&] { return activity->isHeld() && portal.calls.size() == 1 && login.calls.size() == 1; }));
  EXPECT_EQ(portal.calls[0].window, QString());
  EXPECT_EQ(portal.calls[0].flags, 4u);  // suspend only: the screen may still lock
  EXPECT_EQ(portal.calls[0].reason, exportReasonText);
  EXPECT_EQ(login.calls[0].what, QStringLiteral("sleep"));
  EXPECT_EQ(login.calls[0].who, QStringLiteral("Quorvale"));
  EXPECT_EQ(login.calls[0].why, exportReasonText);
  EXPECT_EQ(login.calls[0].mode, QStringLiteral("block"));

  // A nested job shares the lock: nothing more is asked, nothing let go at its end.
  activity->begin("another job");
  activity->end();
  // A call that should not come cannot be waited for, so the test gives it a fixed time to show
  // up.
  qt_test::processEventsFor(200ms);
  EXPECT_TRUE(activity->isHeld());
  EXPECT_EQ(portal.calls.size(), 1u);
  EXPECT_EQ(login.calls.size(), 1u);
  EXPECT_FALSE(portal.closed(portal.calls[0].requestPath));
  EXPECT_FALSE(login.released(0));

  activity->end();
  EXPECT_TRUE(qt_test::processEventsUntil([&] {
    return portal.closed(portal.calls[0].requestPath) && login.released(0) && !activity->isHeld();
  }));
  // Two locks were granted and let go, yet each change is reported once: the second grant finds
  // the state already held.
  EXPECT_EQ(log_->snapshot(), (std::vector<bool>{true, false}));

  // The next job asks again, under a request of its own, and the inhibitor's end releases it.
  activity->begin(exportReason);
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return activity->isHeld() && login.calls.size() == 2; }));
  ASSERT_EQ(portal.calls.size(), 2u);
  EXPECT_NE(portal.calls[1].requestPath, portal.calls[0].requestPath);
  // The destructor joins the helper thread, which releases its locks on the way out. The Close it
  // sent is seen only once events are delivered again.
  activity.reset();
  EXPECT_TRUE(
      qt_test::processEventsUntil([&] { return portal.closed(portal.calls[1].requestPath); }));
  EXPECT_TRUE(login.released(1));
}

TEST_F(SleepInhibitorOnBus, HoldsWhateverIsGrantedAndReleasesIt) {
  struct Case {
    const char* name;
    std::optional<Answer> portal;  // none: the service is not on the bus
    std::optional<Answer> login;
    bool held;
  };
  // One grant is enough, so held is false only in the two rows where neither service grants.
  const Case cases[] = {
      {"portal only", Answer::grant, std::nullopt, true},
      {"login manager only", std::nullopt, Answer::grant, true},
      {"portal refuses", Answer::refuse, Answer::grant, true},
      {"login manager refuses", Answer::grant, Answer::refuse, true},
      {"both refuse", Answer::refuse, Answer::refuse, false},
      {"neither there", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so a service from the previous row is off the bus and lock indexes
    // start at 0 again. The inhibitor, declared later, is destroyed first.
    Services services(bus_.address(), c.portal, c.login);
    ASSERT_TRUE(services.ok());
    auto activity = inhibitor();
    activity->begin(exportReason);
    // An absent service counts as asked, so the last row passes here at once.
    ASSERT_TRUE(qt_test::processEventsUntil([&] {
      return (!services.portal() || services.portal()->calls.size() == 1) &&
             (!services.login() || services.login()->calls.size() == 1);
    }));
    if (c.held) {
      EXPECT_TRUE(qt_test::processEventsUntil([&] { return activity->isHeld(); }));
    } else {
      // isHeld starts out false, so checking straight away would prove nothing; this leaves time
      // for the refusals to arrive.
      qt_test::processEventsFor(200ms);
      EXPECT_FALSE(activity->isHeld());
    }

    activity->end();
    // An absent service compares unequal to grant, which also guards the pointer used inside.
    if (c.portal == Answer::grant) {
      const QString request = services.portal()->calls[0].requestPath;
      EXPECT_TRUE(qt_test::processEventsUntil([&] { return services.portal()->closed(request); }));
    }
    if (c.login == Answer::grant) {
      EXPECT_TRUE(qt_test::processEventsUntil([&] { return services.login()->released(0); }));
    }
    EXPECT_TRUE(qt_test::processEventsUntil([&] { return !activity->isHeld(); }));
  }
}

TEST_F(SleepInhibitorOnBus, ReleasesALockGrantedAfterTheJobEnded) {
  Services services(bus_.address(), Answer::hold, std::nullopt);
  ASSERT_TRUE(services.ok());
  FakePortal& portal = *services.portal();
  auto activity = inhibitor();

  activity->begin(exportReason);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return portal.calls.size() == 1; }));
  activity->end();
  // The helper is still polling for this reply although the job is over. It keeps the grant, then
  // finds depth 0 with a lock in hand and withdraws it.
  portal.answerHeldCall();
  EXPECT_TRUE(
      qt_test::processEventsUntil([&] { return portal.closed(portal.calls[0].requestPath); }));
  // The helper sends Close before it publishes the change, so the flag can trail what the portal
  // has already seen.
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return !activity->isHeld(); }));
}

TEST_F(SleepInhibitorOnBus, WithdrawsAnUnansweredRequestWithoutHoldingUpTheOther) {
  Services services(bus_.address(), Answer::hold, Answer::grant);
  ASSERT_TRUE(services.ok());
  FakePortal& portal = *services.portal();
  FakeLoginManager& login = *services.login();
  // The timeout lies between two limits: longer than the 1 s allowed below for the login manager's
  // lock, and shorter than the 10 s that processEventsUntil waits by default for the withdrawal.
  auto activity = inhibitor(3s);

  // Held long before the portal's wait is over.
  activity->begin(exportReason);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return activity->isHeld(); }, 1s));
  // The portal is asked first and both calls share a connection, so its call has arrived by the
  // time the other lock is granted.
  ASSERT_EQ(portal.calls.size(), 1u);
  const QString request = portal.calls[0].requestPath;
  EXPECT_FALSE(portal.closed(request));

  // The portal never answers: once the wait is over the request is withdrawn, in case it was
  // granted after all, and the login manager's lock stays.
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return portal.closed(request); }));
  // A timed-out portal call leaves no request to hold, so the state now rests on the login
  // manager's descriptor alone.
  EXPECT_TRUE(activity->isHeld());
  activity->end();
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return login.released(0); }));
}

TEST_F(SleepInhibitorOnBus, GoingAwayAbandonsAPendingRequestAtOnce) {
  Services services(bus_.address(), Answer::hold, std::nullopt);
  ASSERT_TRUE(services.ok());
  FakePortal& portal = *services.portal();
  // The portal never answers and the call would wait a day: going away ends only because it
  // abandons the request.
  auto activity = inhibitor(24h);

  activity->begin(exportReason);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return portal.calls.size() == 1; }));
  // Blocks this thread, so no events are delivered meanwhile. It can still finish because the
  // helper sends Close without waiting for an answer.
  activity.reset();
  EXPECT_TRUE(
      qt_test::processEventsUntil([&] { return portal.closed(portal.calls[0].requestPath); }));
}

// Restores one environment variable when the test ends.
class EnvironmentVariable {
 public:
  explicit EnvironmentVariable(const char* name) : name_(name) {
    // Copied, since a later setenv may invalidate the pointer. A variable set to nothing still
    // counts as saved and differs from one that was not set.
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvironmentVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  void set(const QString& value) { ::setenv(name_, value.toUtf8().constData(), 1); }
  void unset() { ::unsetenv(name_); }

 private:
  // Not copied, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> saved_;
};

// A latch in the helper's way to the bus: the helper waits there until it opens.
class BusGate {
 public:
  // Once opened the gate stays open, so later passes do not wait.
  void pass() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // The flag remembers an earlier arrival, so it does not matter which thread comes first. Returns
  // false if the helper has not come within 10 s.
  bool waitUntilEntered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return entered_; });
  }
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

TEST(SleepInhibitorWithoutBus, BeginAndEndReturnAtOnceAndHoldNothing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EnvironmentVariable session("DBUS_SESSION_BUS_ADDRESS");
  EnvironmentVariable system("DBUS_SYSTEM_BUS_ADDRESS");
  EnvironmentVariable runtime("XDG_RUNTIME_DIR");
  EnvironmentVariable display("DISPLAY");
  session.unset();
  display.unset();  // no X server to start a bus through either
  // With no session address set, the D-Bus library looks for a socket named bus in this directory,
  // and the new folder has none.
  runtime.set(folder.path());
  system.set(QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus")));
  qt_test::TestApplication application;

  // The helper is held on its way to the session bus while the job begins and ends: none of
  // these calls may wait for it.
  auto gate = std::make_shared<BusGate>();
  // Atomic because the helper thread would do the counting, and declared before the inhibitor,
  // whose callback refers to it.
  std::atomic<int> changes = 0;
  SleepInhibitorOptions options;
  options.sessionBus = [gate] {
    gate->pass();
    return QDBusConnection::sessionBus();
  };
  // A day is 86,400,000 ms, which fits the int that D-Bus takes, so the clamp leaves it as it is.
  options.callTimeout = 24h;
  options.heldChanged = [&changes](bool) { ++changes; };
  auto activity = std::make_unique<SleepInhibitor>(std::move(options));

  activity->begin(exportReason);
  // From here on the helper is known to be stuck inside sessionBus, so the calls below really run
  // while it is blocked.
  ASSERT_TRUE(gate->waitUntilEntered());
  EXPECT_FALSE(activity->isHeld());
  activity->end();
  // The depth stays at 0. Were it to reach -1, the next begin would not start from 0 and so would
  // start no new job.
  activity->end();  // one too many does no harm
  activity->begin(exportReason);
  activity->end();
  EXPECT_FALSE(activity->isHeld());

  // Let go, the helper finds no bus; going away waits for no answer.
  gate->open();
  // Must come after the gate opens: the destructor joins the helper, which would otherwise wait in
  // pass for ever.
  activity.reset();
  // The helper has ended, so the count is final. Nothing was granted, and publishing false over
  // the initial false is no change.
  EXPECT_EQ(changes, 0);
}

}  // namespace sleep_inhibitor_test

#include "sleep_inhibitor_test.moc"
