#include "app/platform/sleep_inhibitor.hpp"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "core/base/numeric.hpp"

namespace quorvale::app {
namespace {

using namespace std::chrono_literals;

// How often the helper thread looks whether the bus has answered; it also wakes at once when
// the inhibitor is destroyed.
constexpr auto answerPollInterval = 5ms;
// The portal's flag for "don't suspend"; idle (8) would also keep the screen from locking.
constexpr uint portalSuspendFlag = 4;

QString portalService() {
  return QStringLiteral("org.freedesktop.portal.Desktop");
}

// Tokens are unique in the process, so two inhibitors sharing a connection never ask the
// portal for the same request path.
std::atomic<std::uint64_t> nextRequestToken{1};

struct PortalAsk {
  QDBusConnection bus;
  QString requestPath;  // where the portal exports the request for our token
  QDBusPendingReply<QDBusObjectPath> reply;
};

// What one job holds.
struct Locks {
  std::optional<QDBusConnection> portalBus;
  QString portalRequest;
  QDBusUnixFileDescriptor sleepLock;  // closing the last copy ends the lock

  [[nodiscard]] bool any() const { return !portalRequest.isEmpty() || sleepLock.isValid(); }
};

// Closing the request ends the portal's inhibit. Nothing waits for the answer, and a portal
// that is not running is not started just to be told.
void withdraw(const QDBusConnection& bus, const QString& requestPath) {
  QDBusMessage close = QDBusMessage::createMethodCall(
      portalService(), requestPath, QStringLiteral("org.freedesktop.portal.Request"),
      QStringLiteral("Close"));
  close.setAutoStartService(false);
  bus.send(close);
}

std::optional<PortalAsk> askPortal(const QDBusConnection& bus, const QString& reason,
                                   int timeoutMs) {
  if (!bus.isConnected()) return std::nullopt;
  const QString token = QStringLiteral("quorvale%1").arg(nextRequestToken.fetch_add(1));
  // The portal names the request after our unique bus name: ":1.42" becomes "1_42".
  QString sender = bus.baseService();
  if (sender.startsWith(u':')) sender.remove(0, 1);
  sender.replace(u'.', u'_');

  QDBusMessage call = QDBusMessage::createMethodCall(
      portalService(), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
  call << QString() << portalSuspendFlag
       << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("reason"), reason}};
  return PortalAsk{
      bus, QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token),
      bus.asyncCall(call, timeoutMs)};
}

std::optional<QDBusPendingReply<QDBusUnixFileDescriptor>> askLoginManager(
    const QDBusConnection& bus, const QString& reason, int timeoutMs) {
  // The lock comes back as a file descriptor, which the connection must be able to carry.
  if (!bus.isConnected() ||
      !bus.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing)) {
    return std::nullopt;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Quorvale") << reason
       << QStringLiteral("block");
  return bus.asyncCall(call, timeoutMs);
}

// Keeps the portal's answer in `locks`. No answer is not a refusal: the portal may grant the
// request later, so it is withdrawn now rather than left for nobody to release.
void settle(PortalAsk& portal, Locks& locks) {
  const QDBusPendingReply<QDBusObjectPath>& reply = portal.reply;
  if (reply.isFinished() && reply.isValid()) {
    locks.portalBus = portal.bus;
    locks.portalRequest = reply.value().path();
    if (locks.portalRequest.isEmpty()) locks.portalRequest = portal.requestPath;
    return;
  }
  const QDBusError::ErrorType error = reply.error().type();
  if (!reply.isFinished() || error == QDBusError::NoReply || error == QDBusError::Timeout) {
    withdraw(portal.bus, portal.requestPath);
  }
}

void settle(const QDBusPendingReply<QDBusUnixFileDescriptor>& reply, Locks& locks) {
  if (!reply.isFinished() || !reply.isValid()) return;
  QDBusUnixFileDescriptor lock = reply.value();
  if (lock.isValid()) locks.sleepLock = std::move(lock);
}

// Asks both services at once and keeps each answer as it comes, so a slow one holds up
// neither the other nor `granted` (told whenever a lock has been kept). `pause` waits a
// moment and returns false when the inhibitor is going away; then what is unanswered is
// abandoned.
template <typename Pause, typename Granted>
Locks take(const SleepInhibitorOptions& options, const QString& reason, Pause&& pause,
           Granted&& granted) {
  // D-Bus takes an int of milliseconds, and a negative one would mean its own default.
  const int timeoutMs = static_cast<int>(
      clamped<std::int64_t>(options.callTimeout.count(), 1, std::numeric_limits<int>::max()));
  std::optional<PortalAsk> portal = askPortal(options.sessionBus(), reason, timeoutMs);
  auto login = askLoginManager(options.systemBus(), reason, timeoutMs);

  Locks locks;
  for (;;) {
    const bool wasHeld = locks.any();
    if (portal && portal->reply.isFinished()) {
      settle(*portal, locks);
      portal.reset();
    }
    if (login && login->isFinished()) {
      settle(*login, locks);
      login.reset();
    }
    if (!wasHeld && locks.any()) granted();
    if ((!portal && !login) || !pause()) break;
  }
  if (portal) settle(*portal, locks);
  return locks;
}

void release(Locks& locks) {
  if (locks.portalBus && !locks.portalRequest.isEmpty()) {
    withdraw(*locks.portalBus, locks.portalRequest);
  }
  locks = Locks{};
}

}  // namespace

SleepInhibitor::SleepInhibitor(SleepInhibitorOptions options)
    : options_(std::move(options)), worker_([this](std::stop_token stop) { run(stop); }) {}

SleepInhibitor::~SleepInhibitor() = default;

void SleepInhibitor::begin(std::string_view reason) {
  {
    const std::lock_guard lock(mutex_);
    if (depth_++ == 0) {
      ++job_;
      reason_.assign(reason);
    }
  }
  wake_.notify_all();
}

void SleepInhibitor::end() {
  {
    const std::lock_guard lock(mutex_);
    if (depth_ > 0) --depth_;
  }
  wake_.notify_all();
}

void SleepInhibitor::publish(bool held) {
  if (held_.exchange(held) != held && options_.heldChanged) options_.heldChanged(held);
}

void SleepInhibitor::run(const std::stop_token& stop) {
  Locks locks;
  std::uint64_t askedForJob = 0;
  const auto pause = [&] {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, answerPollInterval, [] { return false; });
    return !stop.stop_requested();
  };

  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, stop,
               [&] { return (depth_ > 0 && askedForJob != job_) || (depth_ == 0 && locks.any()); });
    if (stop.stop_requested()) break;
    if (depth_ > 0 && askedForJob != job_) {
      askedForJob = job_;
      // A job that begins just as the last one ended keeps the lock it left.
      if (locks.any()) continue;
      const QString reason = QString::fromStdString(reason_);
      lock.unlock();
      locks = take(options_, reason, pause, [this] { publish(true); });
      publish(locks.any());
    } else {
      lock.unlock();
      release(locks);
      publish(false);
    }
  }
  // Going away: let go of everything, without telling anyone (the owner is being destroyed).
  release(locks);
  held_.store(false);
}

}  // namespace quorvale::app
