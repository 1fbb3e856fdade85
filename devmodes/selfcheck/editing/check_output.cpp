/*
 * Records a stage's checks in a file through a descriptor, reads them back once finished, and can
 * run a checker script on the result. Call finish before the checker, since it writes the summary
 * and closes the file.
 */
#include "devmodes/selfcheck/editing/check_output.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvale::devmodes {

namespace {

// The text between single quotes for the shell.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

CheckOutput::CheckOutput(std::filesystem::path file) : file_(std::move(file)) {
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  checks_.emplace(fd_);
}

CheckOutput::~CheckOutput() {
  if (fd_ >= 0) ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

std::string CheckOutput::finish(int* status) {
  const int exitStatus = checks_->summary();
  if (status != nullptr) *status = exitStatus;
  if (fd_ >= 0) ::close(fd_);
  // Keeps the destructor from closing the same descriptor twice.
  fd_ = -1;
  std::ifstream in(file_);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool CheckOutput::agreesWithChecker(const std::filesystem::path& checker, int status) const {
  const std::string command =
      fmt::format("{} {} {}", shellQuoted(checker.string()), shellQuoted(file_.string()), status);
  const int result = std::system(command.c_str());
  // A checker that couldn't be started or was ended by a signal counts as disagreement.
  return result != -1 && WIFEXITED(result) && WEXITSTATUS(result) == 0;
}

}  // namespace quorvale::devmodes
