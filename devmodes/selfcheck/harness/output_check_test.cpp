// The output checker that CI runs over every self-check run, against outputs that keep and
// break its grammar, and against the recorder's own output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devmodes/selfcheck/harness/smoke_checks.hpp"

namespace quorvale::selfcheck {
namespace {

namespace fs = std::filesystem;

// Returns the checker's own exit status, taken out of the wait status that std::system gives. A
// shell that didn't exit normally gives -1, which no test expects, so it can't pass for a verdict.
int checkerStatus(const fs::path& output, int exitStatus) {
  const std::string command = std::string(QUORVALE_SOURCE_DIR) +
                              "/scripts/check-selfcheck-output '" + output.string() + "' " +
                              std::to_string(exitStatus) + " >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each check overwrites the same file, whose name carries the process id. The temporary stream
// closes at the end of its statement, so the whole text is on disk before the checker starts.
class OutputCheck : public ::testing::Test {
 protected:
  fs::path file = fs::temp_directory_path() / ("selfcheck-output-" + std::to_string(::getpid()));
  ~OutputCheck() override { fs::remove(file); }
  int check(const std::string& text, int exitStatus) {
    std::ofstream(file, std::ios::binary) << text;
    return checkerStatus(file, exitStatus);
  }
};

TEST_F(OutputCheck, AcceptsTheGrammarAndRefusesWhatBreaksIt) {
  // One tick and two crosses agree with the summary's counts, and a failing run goes with exit
  // status 1. The text also covers a heading, a cross with a detail and one without, and an
  // indented note.
  const std::string good =
      "\n== Launch\n✓ an untitled document window opens at launch\n"
      "✗ exactly one document at launch — 2 documents\n✗ menus list the shortcuts\n"
      "  · cleaned up /tmp/run\n\nFAIL: 1 checks passed, 2 failed\n";
  EXPECT_EQ(check(good, 1), 0);
  EXPECT_EQ(check("✓ a\n\nPASS: 1 checks passed, 0 failed\n", 0), 0);

  struct Case {
    const char* what;
    std::string text;
    int exitStatus;
  };
  const Case bad[] = {
      {"exit status disagrees", good, 0},
      {"PASS with failures", "✗ a\n\nPASS: 0 checks passed, 1 failed\n", 1},
      {"FAIL without failures", "✓ a\n\nFAIL: 1 checks passed, 0 failed\n", 1},
      {"ticks miscounted", "✓ a\n✓ b\n\nPASS: 1 checks passed, 0 failed\n", 0},
      {"crosses miscounted", "✗ a\n\nFAIL: 0 checks passed, 2 failed\n", 1},
      {"a stray line", "✓ a\nsomething printed\n\nPASS: 1 checks passed, 0 failed\n", 0},
      {"a detail broken over two lines", "✗ a — one\ntwo\n\nFAIL: 0 checks passed, 1 failed\n", 1},
      {"an empty separator", "✗ a —\n\nFAIL: 0 checks passed, 1 failed\n", 1},
      {"a pass with a detail", "✓ a — x\n\nPASS: 1 checks passed, 0 failed\n", 0},
      {"no summary", "✓ a\n", 0},
      {"a line after the summary", "✓ a\n\nPASS: 1 checks passed, 0 failed\n✓ b\n", 0},
      {"two summaries", "\nPASS: 0 checks passed, 0 failed\nPASS: 0 checks passed, 0 failed\n", 0},
  };
  // A refusal must be exactly 1. A script that the shell can't find gives 127, which would
  // otherwise look like a refusal.
  for (const Case& c : bad) EXPECT_EQ(check(c.text, c.exitStatus), 1) << c.what;
}

TEST_F(OutputCheck, TheRecordersOutputPasses) {
  // The child plays a whole self-check run, so the parent gets a real exit status to hand to the
  // checker along with the output.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    // Status 3 sets a file that can't be opened apart from the 1 that the parent expects for
    // failed checks. _exit skips destructors and exit handlers, so the child doesn't remove the
    // file or run the test program's own shutdown.
    if (out == nullptr) ::_exit(3);
    SmokeChecks checks(::fileno(out));
    checks.phase("Reorder");
    checks.check("move clip 1 to drop index 5", true);
    checks.check("undo name is Move Clip", false, [] { return std::string("Trim Clip"); });
    // An empty detail must leave no dangling dash, because the checker refuses a cross that ends
    // in a bare separator.
    checks.check("each edit is closed as its own undo group", false, [] { return std::string(); });
    checks.info("median 1.0 ms, max 2.0 ms");
    const int status = checks.summary();
    std::fclose(out);
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Two of the three checks fail on purpose, so the recorder has to report 1. The checker then
  // accepts the output only if that status agrees with the summary line.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(checkerStatus(file, WEXITSTATUS(status)), 0);
}

}  // namespace
}  // namespace quorvale::selfcheck
