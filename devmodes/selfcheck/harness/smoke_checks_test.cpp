/*
 * Captures the recorder's output through a pipe and compares it with the expected text, along with
 * the counts and the exit status. Two tests pass the pipe to the recorder directly; the other
 * forks a child whose standard output is the pipe, to cover the default descriptor and a larger
 * amount of text. In each, the parent closes its write end before draining, since the read would
 * otherwise never reach its end.
 */
#include "devmodes/selfcheck/harness/smoke_checks.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace quorvale::selfcheck {
namespace {

// Everything written to the read end of a pipe until every writer has closed it.
std::string drained(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// Owns both ends and closes whichever are still open, also when an assertion leaves the test
// early.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void closeWriter() {
    ::close(fds[1]);
    // Marked as closed, so the destructor does not close the number again after it may have been
    // given to another file.
    fds[1] = -1;
  }
};

TEST(SmokeChecks, PrintsOneLinePerCheckAndCallsTheDetailOnlyOnFailure) {
  Pipe pipe;
  int detailCalls = 0;
  // Starts at a value that no count can have, so a detail that was never called would be noticed.
  std::int64_t failedSeenByDetail = -1;
  {
    // Writer and reader share one thread here, so the text must fit into the pipe's buffer; a full
    // pipe would block the write for good.
    SmokeChecks checks(pipe.fds[1]);
    checks.check("undo restores the order", true, [&] {
      ++detailCalls;
      return std::string("never");
    });
    checks.checkText("prepared passes", true, "unused");
    checks.check("plain failure", false);
    checks.check("empty detail", false, [] { return std::string(); });
    checks.check("move clip 1 to drop index 5", false, [&] {
      ++detailCalls;
      failedSeenByDetail = checks.failed();
      return std::string("[\"002\", \"001\"]");
    });
    checks.checkText("prepared fails", false, "level 1");
    checks.phase("Reorder");
    checks.info("cleaned up /tmp/x");
    EXPECT_EQ(checks.passed(), 2);
    EXPECT_EQ(checks.failed(), 4);
    EXPECT_EQ(checks.summary(), 1);
  }
  pipe.closeWriter();
  EXPECT_EQ(drained(pipe.fds[0]),
            "✓ undo restores the order\n"
            "✓ prepared passes\n"
            "✗ plain failure\n"
            "✗ empty detail\n"
            "✗ move clip 1 to drop index 5 — [\"002\", \"001\"]\n"
            "✗ prepared fails — level 1\n"
            "\n== Reorder\n"
            "  · cleaned up /tmp/x\n"
            "\nFAIL: 2 checks passed, 4 failed\n");
  EXPECT_EQ(detailCalls, 1);
  // Two failures came before this one, and its own makes three.
  EXPECT_EQ(failedSeenByDetail, 3);  // the count is raised before the detail is made
}

TEST(SmokeChecks, ChildProcessWritesItsLinesToStandardOutput) {
  Pipe pipe;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipe.fds[1], 1);
    // Uses the default descriptor 1, which now leads into the pipe.
    SmokeChecks checks;
    for (int i = 0; i < 300; ++i)
      checks.check(std::to_string(i), i % 3 != 0,
                   [i] { return std::string(static_cast<std::size_t>(i), 'x'); });
    ::_exit(checks.summary());
  }
  pipe.closeWriter();
  // Read before waiting: the details alone come to 0 + 3 + ... + 297 = 14,850 bytes, and a child
  // blocked on a full pipe would never exit.
  const std::string out = drained(pipe.fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);

  int ticks = 0, crosses = 0, lines = 0;
  std::size_t start = 0;
  // Splits at the newlines; afterwards `start` is just past the last one, so it equals the length
  // only if no partial line follows.
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    ++lines;
    ticks += line.starts_with("✓ ");
    crosses += line.starts_with("✗ ");
  }
  EXPECT_EQ(start, out.size());  // ends with a whole line
  // Of 0 to 299, the 100 multiples of three fail and the other 200 pass. The summary adds an empty
  // line and its own, which makes 302 lines.
  EXPECT_EQ(ticks, 200);
  EXPECT_EQ(crosses, 100);
  EXPECT_EQ(lines, 302);
  EXPECT_TRUE(out.ends_with("\nFAIL: 200 checks passed, 100 failed\n"));
  EXPECT_NE(out.find("✗ 3 — xxx\n"), std::string::npos);
  EXPECT_NE(out.find("✗ 0\n"), std::string::npos);  // detail of length 0: no separator
}

TEST(SmokeChecks, PassesWhenNothingFailed) {
  Pipe pipe;
  {
    SmokeChecks checks(pipe.fds[1]);
    checks.check("a", true);
    EXPECT_EQ(checks.summary(), 0);
  }
  pipe.closeWriter();
  EXPECT_EQ(drained(pipe.fds[0]), "✓ a\n\nPASS: 1 checks passed, 0 failed\n");
}

}  // namespace
}  // namespace quorvale::selfcheck
