#pragma once

// Keeps the computer from sleeping while a long job runs, by asking the desktop over D-Bus.
//
// Two locks are taken side by side, each best effort:
// - the desktop portal's Inhibit (session bus), which the desktop's own power manager honours
//   and lists when the user asks to suspend; it is reachable from a sandbox as well;
// - the login manager's "sleep" lock (system bus), an open file descriptor that stops the
//   machine from sleeping whatever the desktop, and is let go with the descriptor.
// Only sleep is held off: the screen may still blank and lock while an export runs unattended.
//
// `begin` and `end` never wait for the bus: a helper thread talks to it, so a missing bus, a
// missing service or a refusal costs the caller nothing. `end` releases whatever `begin` took,
// also when the answer arrives after `end`. The default buses are Qt's, which want the
// application object to outlive the inhibitor.

#include <QDBusConnection>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "core/export/process_activity.hpp"

namespace quorvale::app {

struct SleepInhibitorOptions {
  // Where to ask; called on the helper thread when a lock is wanted.
  std::function<QDBusConnection()> sessionBus = [] { return QDBusConnection::sessionBus(); };
  std::function<QDBusConnection()> systemBus = [] { return QDBusConnection::systemBus(); };
  // How long one request may take (a service started on demand needs a moment).
  std::chrono::milliseconds callTimeout{5000};
  // Told on the helper thread whenever `isHeld` changes.
  std::function<void(bool held)> heldChanged;
};

class SleepInhibitor final : public ProcessActivity {
 public:
  explicit SleepInhibitor(SleepInhibitorOptions options = {});
  // Lets go of anything held; a request still unanswered is abandoned (and withdrawn).
  ~SleepInhibitor() override;
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // Safe from any thread; returns at once. Nested calls keep one lock until the last `end`.
  void begin(std::string_view reason) override;
  void end() override;

  // Whether some service granted the lock for the current job.
  [[nodiscard]] bool isHeld() const { return held_.load(); }

 private:
  void run(const std::stop_token& stop);
  void publish(bool held);

  SleepInhibitorOptions options_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  int depth_ = 0;          // begins not yet ended
  std::uint64_t job_ = 0;  // counts jobs: a begin from depth 0 starts a new one
  std::string reason_;     // the current job's reason
  std::atomic<bool> held_{false};
  std::jthread worker_;  // last: stops before the state it uses goes away
};

}  // namespace quorvale::app
