#pragma once

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) brought into the event
// loop. The handler does the one thing a handler may safely do: it writes the signal's number
// to a socket, which a notifier reads on the GUI thread, so whatever the application does
// about it runs as ordinary code. Each handler serves its signal once: a second one of the
// same kind ends the process the default way, so a shutdown that hangs can still be stopped.
// A signal the process was started to ignore (under nohup, as a background job) is left
// ignored.

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <memory>

namespace quorvale::app {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

  // Installs the handlers of the signals whose handling is the default; one instance at a
  // time.
  explicit TerminationSignals(QObject* parent = nullptr);
  // Puts the default handling back where it installed a handler.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The first signal that came, or 0.
  int caught() const { return caught_; }

 signals:
  // On the GUI thread, once, for the first signal that came.
  void received(int signal);

 private:
  void readSocket();

  std::unique_ptr<QSocketNotifier> notifier_;
  int caught_ = 0;
};

// Ends the process by `signal` with its default handling, so whoever started it learns how it
// ended; for after the application has finished its own ending.
[[noreturn]] void endBySignal(int signal);

}  // namespace quorvale::app
