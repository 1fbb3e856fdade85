#pragma once

// Asks the desktop not to sleep while a long job runs. The application supplies the real one
// (a session-bus inhibit, best effort); core only calls it.

#include <string_view>

namespace quorvale {

class ProcessActivity {
 public:
  virtual ~ProcessActivity() = default;
  // The job starts; `reason` is shown by the desktop where it shows one.
  virtual void begin(std::string_view reason) = 0;
  // The job has ended, however it ended. Called once after each `begin`.
  virtual void end() = 0;
};

}  // namespace quorvale
