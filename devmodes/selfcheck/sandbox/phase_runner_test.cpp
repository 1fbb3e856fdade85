/*
 * Runs small phases that pass, fail, throw or sleep on a real event loop and compares the exit
 * status and the exact text they print. The checks write into the pipe of a `Printed`, which is
 * read back once the run is over. The last test makes the loop end first and then turns events by
 * hand until the phase has ended too.
 */
#include "devmodes/selfcheck/sandbox/phase_runner.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <stop_token>

#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes::sandbox {
namespace {

using selfcheck::SmokeChecks;
using selfcheck::Task;

// The lines a run printed, read from a pipe once its writer is closed.
class Printed {
 public:
  Printed() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Printed() {
    // A descriptor of -1 was closed by `text` already; closing its old number again could hit
    // another file that has got it since.
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  int writer() const { return fds_[1]; }
  // Closing the writer lets `read` return 0 at the end; with it open, the loop would block once
  // the pipe is empty. Nothing reads while the checks write, so their output has to fit into the
  // pipe's buffer.
  std::string text() {
    ::close(fds_[1]);
    fds_[1] = -1;
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

Task<PhaseResult> passesThenThrows(SmokeChecks& checks) {
  for (int i = 0; i < 3; ++i) checks.check("fine", true);
  throw std::runtime_error("disk on fire");
  // Not reached, but it makes the function a coroutine, so the exception travels through the task
  // and comes out at the `co_await` in `guarded`.
  co_return PhaseResult();
}

Task<PhaseResult> passesThenFails(SmokeChecks& checks) {
  checks.check("fine", true);
  co_return std::unexpected(std::string("“Check.quorvale” can't be read: No such file"));
}

Task<PhaseResult> passes(SmokeChecks& checks) {
  checks.check("fine", true);
  co_return PhaseResult();
}

Phases allPhases(Phase phase) {
  return {phase, phase, phase};
}

int run(std::string phase, SmokeChecks& checks, const Phases& phases) {
  auto outcome = selfcheck::testing::runOnEventLoop(runPhase(std::move(phase), checks, phases));
  // The first alternative holds the status. If the run itself ended with an exception, `get`
  // throws and the test fails.
  return std::get<0>(outcome);
}

TEST(PhaseRunner, RunsOnlyAPhaseNamedExactly) {
  // Wrong case, a trailing space and an empty name all have to miss. `ran` staying 0 shows that no
  // phase was started before the failure was reported.
  for (const char* phase : {"", "Import", "reopen ", "import-More", "--sandbox-check"}) {
    Printed printed;
    int ran = 0;
    const Phase counting = [&ran](SmokeChecks& checks) {
      ++ran;
      return passes(checks);
    };
    SmokeChecks checks(printed.writer());
    EXPECT_EQ(run(phase, checks, allPhases(counting)), 1) << phase;
    EXPECT_EQ(ran, 0) << phase;
    EXPECT_EQ(printed.text(), "\u2717 phase is import, import-more or reopen \u2014 got \u201c" +
                                  std::string(phase) +
                                  "\u201d\n\nFAIL: 0 checks passed, 1 failed\n");
  }
}

TEST(PhaseRunner, ChoosesEachPhaseByItsName) {
  const std::pair<const char*, int> cases[] = {{"import", 0}, {"import-more", 1}, {"reopen", 2}};
  // Each phase stores its own index, so two phases swapped in the choice would show: "import-more"
  // has to store 1.
  for (const auto& [name, index] : cases) {
    int chosen = -1;
    auto phase = [&chosen](int which) -> Phase {
      return [&chosen, which](SmokeChecks& checks) {
        chosen = which;
        return passes(checks);
      };
    };
    Printed printed;
    SmokeChecks checks(printed.writer());
    EXPECT_EQ(run(name, checks, {phase(0), phase(1), phase(2)}), 0);
    EXPECT_EQ(chosen, index) << name;
    EXPECT_EQ(printed.text(), "\u2713 fine\n\nPASS: 1 checks passed, 0 failed\n");
  }
}

// Checks made before the phase broke off keep counting: three passes and then a throw give "3
// checks passed, 1 failed" and the status 1.
TEST(PhaseRunner, AnErrorOrAThrowEndingThePhaseIsOneFailedCheck) {
  {
    Printed printed;
    SmokeChecks checks(printed.writer());
    EXPECT_EQ(run("reopen", checks, allPhases(passesThenThrows)), 1);
    EXPECT_EQ(printed.text(),
              "\u2713 fine\n\u2713 fine\n\u2713 fine\n"
              "\u2717 reopen finished without throwing \u2014 disk on fire\n"
              "\nFAIL: 3 checks passed, 1 failed\n");
  }
  {
    Printed printed;
    SmokeChecks checks(printed.writer());
    EXPECT_EQ(run("import-more", checks, allPhases(passesThenFails)), 1);
    EXPECT_EQ(printed.text(),
              "\u2713 fine\n"
              "\u2717 import-more finished without throwing \u2014 \u201cCheck.quorvale\u201d "
              "can't be read: No such file\n"
              "\nFAIL: 1 checks passed, 1 failed\n");
  }
}

Task<PhaseResult> sleepsPastTheLoop(SmokeChecks& checks, const selfcheck::Waits& waits,
                                    bool& ended) {
  checks.check("started", true);
  co_await selfcheck::sleep(waits, std::chrono::milliseconds(300));
  ended = true;
  co_return PhaseResult();
}

TEST(PhaseRunner, ALoopEndingBeforeThePhaseFailsTheRun) {
  selfcheck::testing::application();
  Printed printed;
  SmokeChecks checks(printed.writer());
  QObject context;
  std::stop_source stop;
  const selfcheck::Waits waits(context, stop.get_token());
  bool ended = false;
  const Phase sleeping = [&waits, &ended](SmokeChecks& c) {
    return sleepsPastTheLoop(c, waits, ended);
  };
  // Named rather than passed as a temporary, because the run refers to it and goes on after
  // `runOnEventLoop` has returned.
  const Phases phases = allPhases(sleeping);
  // Ends the loop after about 20 ms, long before the 300 ms sleep is over, so the run has no
  // status yet.
  QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
  EXPECT_EQ(runOnEventLoop(checks, runPhase("import", checks, phases)), 1);
  // Its sleep over, the phase still ends, and its routines with it; the summary it closes with
  // then reaches nobody but the output.
  QElapsedTimer waited;
  waited.start();
  // The bound of 10 s keeps a phase that isn't resumed from hanging the test; `ended` is then
  // still false and the expectation below fails.
  while (!ended && waited.elapsed() < 10'000) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  EXPECT_TRUE(ended);
  // The second summary comes from `runPhase` ending late. It repeats the totals, 1 passed and 1
  // failed, because the phase itself ended well and added no line.
  EXPECT_EQ(printed.text(),
            "\u2713 started\n\u2717 the sandbox check ended before its phase finished\n"
            "\nFAIL: 1 checks passed, 1 failed\n\nFAIL: 1 checks passed, 1 failed\n");
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
