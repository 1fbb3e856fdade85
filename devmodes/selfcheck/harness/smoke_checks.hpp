#pragma once

// The check recorder of one self-check run, and the only writer of standard output in the
// self-check modes: every check, phase header and information line goes through it, each as
// one write, so counts equal lines and nothing interleaves within a line.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::selfcheck {

class SmokeChecks {
 public:
  // Writes to standard output; a test may hand another descriptor (a pipe's end).
  explicit SmokeChecks(int fileDescriptor = 1) : fd_(fileDescriptor) {}
  SmokeChecks(const SmokeChecks&) = delete;
  SmokeChecks& operator=(const SmokeChecks&) = delete;

  std::int64_t passed() const { return passed_; }
  std::int64_t failed() const { return failed_; }

  // "✓ name", or "✗ name" without a detail.
  void check(std::string_view name, bool ok);
  // On failure, the detail is made once, after the failed count is raised; a pass never calls
  // it. An empty detail prints no separator.
  template <std::invocable Detail>
  void check(std::string_view name, bool ok, Detail&& detail) {
    if (ok) {
      recordPass(name);
      return;
    }
    ++failed_;
    const std::string text = std::string(std::forward<Detail>(detail)());
    writeFailure(name, text);
  }
  // The detail was prepared by the caller either way; only a failure prints it.
  void checkText(std::string_view name, bool ok, std::string_view detailText);

  // An empty line, then "== name".
  void phase(std::string_view name);
  // "  · text": a measurement or an action; changes no count.
  void info(std::string_view text);
  // The text alone, outside the line grammar (a marker for an outside tool); changes no count.
  void bare(std::string_view text);
  // An empty line, then "PASS: n checks passed, m failed" (FAIL when any failed); returns the
  // exit status that goes with it.
  int summary();

 private:
  void recordPass(std::string_view name);
  void writeFailure(std::string_view name, std::string_view detail);
  void writeLine(std::string line);

  int fd_;
  std::int64_t passed_ = 0;
  std::int64_t failed_ = 0;
};

}  // namespace quorvale::selfcheck
