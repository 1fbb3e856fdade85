#include "app/platform/termination_signals.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quorvale::app {

namespace {

// The socket pair: the handler writes to [1], the notifier reads [0]. Plain integers, since
// the handler may touch nothing else.
int channel[2] = {-1, -1};
// The signals this instance took over, to give back.
sigset_t installed;

void handle(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // Non-blocking: a full socket (signals nobody read yet) drops the byte, never waits.
  [[maybe_unused]] const ssize_t written = ::write(channel[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (channel[0] >= 0) return;  // another instance holds the handlers
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, channel) != 0) {
    channel[0] = channel[1] = -1;
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(channel[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSocket);
  struct sigaction action {};
  action.sa_handler = handle;
  ::sigemptyset(&action.sa_mask);
  // Interrupted calls go on; the handler serves one signal, then the default takes over.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  ::sigemptyset(&installed);
  for (const int signal : handled) {
    // One the process was started to ignore stays ignored: a program run under nohup
    // outlives a closed terminal, a background job lets Ctrl+C pass.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) continue;
    if (::sigaction(signal, &action, nullptr) == 0) ::sigaddset(&installed, signal);
  }
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  for (const int signal : handled)
    if (::sigismember(&installed, signal) == 1) std::signal(signal, SIG_DFL);
  notifier_.reset();
  for (int& fd : channel) {
    ::close(fd);
    fd = -1;
  }
}

void TerminationSignals::readSocket() {
  unsigned char bytes[16];
  ssize_t n = 0;
  while ((n = ::read(channel[0], bytes, sizeof bytes)) > 0) {
    if (caught_ != 0) continue;
    caught_ = bytes[0];
    emit received(caught_);
  }
}

void endBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // a signal whose default is not to end the process
}

}  // namespace quorvale::app
