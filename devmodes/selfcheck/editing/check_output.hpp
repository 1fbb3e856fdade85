#pragma once

// A recorder whose lines go to a file instead of standard output, for the tests that run
// stages on their own and read back what those printed.

#include <filesystem>
#include <optional>
#include <string>

#include "devmodes/selfcheck/harness/smoke_checks.hpp"

namespace quorvale::devmodes {

class CheckOutput {
 public:
  // Creates (or empties) `file`; `checks` writes to it until `finish`.
  explicit CheckOutput(std::filesystem::path file);
  // Closes and removes the file.
  ~CheckOutput();
  CheckOutput(const CheckOutput&) = delete;
  CheckOutput& operator=(const CheckOutput&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  selfcheck::SmokeChecks& checks() { return *checks_; }
  // The summary line as a run ends with it, then every line written; the exit status that goes
  // with the summary in `status`.
  std::string finish(int* status = nullptr);
  // Whether the output checker script (given by its path) agrees with the finished file and
  // the status.
  bool agreesWithChecker(const std::filesystem::path& checker, int status) const;

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  std::optional<selfcheck::SmokeChecks> checks_;
};

}  // namespace quorvale::devmodes
