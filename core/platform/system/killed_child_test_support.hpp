#pragma once

// A test's child process, ended the way a crash ends a process: killed with SIGKILL and reaped
// when the test is done with it, or when the test gives up on it early.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace quorvale::fixtures {

struct KilledChild {
  pid_t pid = -1;

  KilledChild() = default;
  KilledChild(const KilledChild&) = delete;
  KilledChild& operator=(const KilledChild&) = delete;
  ~KilledChild() { kill(); }

  void kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

}  // namespace quorvale::fixtures
