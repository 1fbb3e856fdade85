#pragma once

// A session bus daemon of a test's own, so that tests of the desktop services neither ask nor
// disturb anything on the machine. Tests offer fake services on it and point the code under
// test at its address.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorvale::app {

class PrivateSessionBus {
 public:
  // Starts `dbus-daemon`; `address` stays empty when it is missing or fails to start.
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const QString& address() const { return address_; }

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
};

}  // namespace quorvale::app
