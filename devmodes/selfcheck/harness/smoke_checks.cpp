/*
 * Counts passes and failures and prints each as a line on one descriptor. Checks raise their count
 * first and then hand the text to a shared line writer, which the headers, information lines and
 * summary use too. The counts are kept apart from the output, so the verdict holds even when a
 * line could not be written.
 */
#include "devmodes/selfcheck/harness/smoke_checks.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

namespace quorvale::selfcheck {

namespace {
constexpr std::string_view tick = "\u2713 ";
constexpr std::string_view cross = "\u2717 ";
constexpr std::string_view separator = " \u2014 ";
}  // namespace

void SmokeChecks::check(std::string_view name, bool ok) {
  if (ok) {
    recordPass(name);
  } else {
    ++failed_;
    writeFailure(name, {});
  }
}

void SmokeChecks::checkText(std::string_view name, bool ok, std::string_view detailText) {
  if (ok) {
    recordPass(name);
  } else {
    ++failed_;
    writeFailure(name, detailText);
  }
}

void SmokeChecks::phase(std::string_view name) {
  writeLine({});
  writeLine(fmt::format("== {}", name));
}

void SmokeChecks::info(std::string_view text) {
  writeLine(fmt::format("  \u00b7 {}", text));
}

void SmokeChecks::bare(std::string_view text) {
  writeLine(std::string(text));
}

// The counts are not reset. Only failures decide the verdict, so a run without a single check also
// ends in PASS and 0.
int SmokeChecks::summary() {
  writeLine({});
  writeLine(fmt::format("{}: {} checks passed, {} failed", failed_ == 0 ? "PASS" : "FAIL", passed_,
                        failed_));
  return failed_ == 0 ? 0 : 1;
}

void SmokeChecks::recordPass(std::string_view name) {
  ++passed_;
  writeLine(fmt::format("{}{}", tick, name));
}

void SmokeChecks::writeFailure(std::string_view name, std::string_view detail) {
  if (detail.empty()) {
    writeLine(fmt::format("{}{}", cross, name));
  } else {
    writeLine(fmt::format("{}{}{}{}", cross, name, separator, detail));
  }
}

void SmokeChecks::writeLine(std::string line) {
  // The line end is added before writing, so text and newline go out together.
  line += '\n';
  // One write per line; a short write (a full pipe) continues where it stopped.
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return;  // nowhere to report to: the counts still decide the run
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace quorvale::selfcheck
