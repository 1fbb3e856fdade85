/*
 * Runs a dbus-daemon on a socket inside a temporary folder and learns its address from the
 * daemon's own output. The constructor goes step by step and returns at the first failure, which
 * leaves the address empty. The destructor stops the daemon before the members, and with them the
 * socket's folder, are destroyed.
 */
#include "app/platform/private_session_bus.hpp"

#include <QFile>
#include <QIODevice>
#include <QStandardPaths>

namespace quorvale::app {

PrivateSessionBus::PrivateSessionBus() {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty() || !folder_.isValid()) return;
  QFile config(folder_.filePath(QStringLiteral("bus.conf")));
  if (!config.open(QIODevice::WriteOnly)) return;
  config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
<type>session</type>
<listen>unix:path=%1</listen>
<auth>EXTERNAL</auth>
<policy context="default">
  <allow send_destination="*"/>
  <allow receive_sender="*"/>
  <allow own="*"/>
</policy>
</busconfig>
)")
                   .arg(folder_.filePath(QStringLiteral("socket")))
                   .toUtf8());
  config.close();
  daemon_.setStandardErrorFile(QProcess::nullDevice());
  daemon_.start(daemon, {QStringLiteral("--config-file=") + config.fileName(),
                         QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  if (!daemon_.waitForStarted(5000)) return;
  // A full line means a full address. The wait returns false on timeout or when the daemon exits,
  // which ends the loop.
  while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
  }
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
  if (daemon_.state() == QProcess::NotRunning) return;
  daemon_.terminate();
  if (!daemon_.waitForFinished(5000)) daemon_.kill();
  daemon_.waitForFinished(5000);
}

}  // namespace quorvale::app
