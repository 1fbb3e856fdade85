/*
 * Exercises the awaitable waits on a real event loop: each test builds a coroutine lambda, gives
 * its task to runOnEventLoop and inspects the outcome, whose index 0 holds the returned value and
 * index 1 an exception that left the coroutine. The waits share the fixture's context object and
 * stop token, so once a test requests a stop, later waits in that test end as interrupted. Facts
 * that hold only between two awaits are recorded inside the coroutine and usually returned as one
 * bool.
 */
#include "devmodes/selfcheck/harness/waits.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::selfcheck {
namespace {

using namespace std::chrono_literals;
using testing::runOnEventLoop;

// gtest builds a new fixture for each test, so a stop requested in one doesn't reach the next.
// Members are initialised in declaration order, so context and interruption must stay above waits,
// which is built from both.
class WaitsTest : public ::testing::Test {
 protected:
  WaitsTest() { testing::application(); }
  QObject context;
  std::stop_source interruption;
  Waits waits{context, interruption.get_token()};
};

// A stand-in for a step of the run: sleeps, then succeeds or fails.
Task<std::expected<void, RunError>> step(const Waits& waits, Milliseconds length, bool succeed,
                                         bool& ended) {
  co_await sleep(waits, length);
  // Set after the sleep on both the succeeding and the failing path, so false means the step is
  // still asleep.
  ended = true;
  if (!succeed) co_return std::unexpected(RunError::failed("refused"));
  co_return std::expected<void, RunError>();
}

Task<std::expected<void, RunError>> failsAtOnce() {
  co_return std::unexpected(RunError::failed("no such folder"));
}

TEST_F(WaitsTest, FinishesIsFalseAtTheLimitAndTheLateEndChangesNothing) {
  bool ended = false;
  // Starts as true so that the final EXPECT_FALSE passes only if the coroutine got as far as
  // storing the result.
  bool resultSeenLater = true;
  auto routine = [&]() -> Task<bool> {
    auto operation = step(waits, 300ms, true, ended);
    // The limit is in seconds: it runs out at about 100 ms while the step sleeps until 300 ms. The
    // following 400 ms sleep lasts until about 500 ms, well past the step's end.
    const bool result = co_await finishes(waits, 0.1, std::move(operation));
    const bool endedInTime = ended;
    co_await sleep(waits, 400ms);  // the operation ends meanwhile and finds the wait done
    resultSeenLater = result;
    // The last term shows that the limit ends only the wait: the operation itself runs on and
    // still sets its flag.
    co_return !endedInTime && !result && ended;
  };
  const auto outcome = runOnEventLoop(routine());
  ASSERT_EQ(outcome.index(), 0u);
  EXPECT_TRUE(std::get<0>(outcome));
  EXPECT_FALSE(resultSeenLater);
}

TEST_F(WaitsTest, FinishesAnswersAtOnceWhenTheOperationEndsFirst) {
  struct Case {
    bool succeed;
    bool expected;
  };
  // A failed operation gives false just as an expired limit does, so the elapsed time and the
  // ended flag are what tell the two apart.
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    bool ended = false;
    auto routine = [&]() -> Task<std::pair<bool, Clock::duration>> {
      const auto start = Clock::now();
      auto operation = step(waits, 10ms, c.succeed, ended);
      const bool result = co_await finishes(waits, 30.0, std::move(operation));
      co_return std::pair{result, Clock::now() - start};
    };
    const auto outcome = runOnEventLoop(routine());
    ASSERT_EQ(outcome.index(), 0u);
    EXPECT_EQ(std::get<0>(outcome).first, c.expected);
    EXPECT_LT(std::get<0>(outcome).second, 30s);  // did not sit out the limit
    EXPECT_TRUE(ended);
  }
  auto immediate = [&]() -> Task<bool> {
    auto operation = failsAtOnce();
    co_return co_await finishes(waits, 30.0, std::move(operation));
  };
  const auto outcome = runOnEventLoop(immediate());
  ASSERT_EQ(outcome.index(), 0u);
  EXPECT_FALSE(std::get<0>(outcome));
}

TEST_F(WaitsTest, PollUntilTestsTheDeadlineFirstAndStopsWhenInterrupted) {
  int calls = 0;
  auto routine = [&]() -> Task<std::vector<std::expected<bool, RunError>>> {
    std::vector<std::expected<bool, RunError>> results;
    // The condition would answer true if asked, so the false expected in results[0] can only come
    // from the expired deadline being tested before it.
    results.push_back(co_await pollUntil(
        waits, [&] { return ++calls, true; }, 10ms, 0ms));
    results.push_back(co_await pollUntil(
        waits, [&] { return ++calls >= 4; }, 5ms, 10s));
    // This condition never holds, so the 30 ms limit ends the poll. Running out of time is an
    // ordinary false, not an error.
    results.push_back(co_await pollUntil(
        waits, [] { return false; }, 5ms, 30ms));
    // Requested before the last poll begins. That poll must give the interrupted error, which sets
    // it apart from the false of an expired limit.
    interruption.request_stop();
    results.push_back(co_await pollUntil(
        waits, [] { return false; }, 5ms, 10s));
    co_return results;
  };
  const auto outcome = runOnEventLoop(routine());
  ASSERT_EQ(outcome.index(), 0u);
  const auto& results = std::get<0>(outcome);
  EXPECT_EQ(results[0], false);
  EXPECT_EQ(calls, 4);  // none for the zero limit
  EXPECT_EQ(results[1], true);
  EXPECT_EQ(results[2], false);
  EXPECT_EQ(results[3], std::unexpected(RunError::interrupted()));
}

TEST_F(WaitsTest, WorkerResultsArriveOnTheGuiThreadOrAreDroppedAfterTheDeadline) {
  // Atomic because the worker thread writes it while the poll below reads it on the GUI thread.
  std::atomic<bool> lateWorkerEnded = false;
  const auto gui = std::this_thread::get_id();
  auto routine = [&]() -> Task<bool> {
    std::thread::id ranOn;
    auto value = co_await onWorker(waits, 5s, [&] {
      ranOn = std::this_thread::get_id();
      return 42;
    });
    const bool backOnGui = std::this_thread::get_id() == gui;
    // The worker sleeps 150 ms against a limit of 20 ms, so the await gives timedOut while the
    // function is still running.
    auto late = co_await onWorker(waits, 20ms, [&] {
      std::this_thread::sleep_for(150ms);
      lateWorkerEnded = true;
      return 7;
    });
    auto thrown =
        co_await onWorker(waits, 5s, []() -> int { throw std::runtime_error("disk full"); });
    // The timed-out worker still refers to lateWorkerEnded in the test's frame, so the routine
    // stays until that write has happened.
    co_await pollUntil(
        waits, [&] { return lateWorkerEnded.load(); }, 5ms, 5s);
    co_await sleep(waits, 20ms);  // the late value is delivered and dropped
    co_return value == 42 &&
        ranOn != gui&& backOnGui&& late == std::unexpected(RunError::timedOut()) &&
        thrown == std::unexpected(RunError::failed("disk full"));
  };
  const auto outcome = runOnEventLoop(routine());
  ASSERT_EQ(outcome.index(), 0u);
  EXPECT_TRUE(std::get<0>(outcome));
}

// Q_OBJECT in a source file needs the moc output included at the end of that same file.
class Emitter : public QObject {
  Q_OBJECT
 signals:
  void changed(int value, QString text);
};

TEST_F(WaitsTest, SignalWaitsYieldArgumentsTimeOutOrSeeTheSenderGo) {
  auto* emitter = new Emitter;
  auto routine = [&]() -> Task<bool> {
    // The emission is put off by 5 ms so that nextSignal is already listening; a signal emitted
    // before the wait would be lost.
    QTimer::singleShot(5, emitter, [emitter] { emit emitter->changed(3, QStringLiteral("x")); });
    auto got = co_await nextSignal(waits, emitter, &Emitter::changed, 5s);
    auto silent = co_await nextSignal(waits, emitter, &Emitter::changed, 20ms);
    emit emitter->changed(4, {});  // nobody waits any more: nothing happens
    // Deletes the sender during the wait, which must then end with the kind gone instead of
    // lasting 5 s. It also frees the emitter, which has no parent.
    QTimer::singleShot(5, emitter, [emitter] { delete emitter; });
    auto gone = co_await nextSignal(waits, emitter, &Emitter::changed, 5s);
    co_return got == std::tuple{3, QStringLiteral("x")} &&
        silent == std::unexpected(RunError::timedOut()) && !gone &&
        gone.error().kind == RunError::Kind::gone;
  };
  const auto outcome = runOnEventLoop(routine());
  ASSERT_EQ(outcome.index(), 0u);
  EXPECT_TRUE(std::get<0>(outcome));
}

TEST_F(WaitsTest, CallbacksCountOnceAndInterruptionEndsTheWait) {
  // Lives outside the coroutine so that the completion can still be called after the wait it
  // belonged to has ended.
  std::optional<Completion<QString>> kept;
  auto routine = [&]() -> Task<bool> {
    auto first = co_await callback<QString>(waits, 5s, [](Completion<QString> done) {
      done(QStringLiteral("written"));
      done(std::unexpected(RunError::failed("second call")));
    });
    QTimer::singleShot(10, &context, [&] { interruption.request_stop(); });
    // The starter only stores the completion, so nothing but the stop at 10 ms or the 10 s limit
    // can end this wait.
    auto stopped =
        co_await callback<QString>(waits, 10s, [&](Completion<QString> done) { kept = done; });
    (*kept)(QStringLiteral("too late"));
    co_await sleep(waits, 10ms);
    co_return first == QStringLiteral("written") &&
        stopped == std::unexpected(RunError::interrupted());
  };
  const auto outcome = runOnEventLoop(routine());
  ASSERT_EQ(outcome.index(), 0u);
  EXPECT_TRUE(std::get<0>(outcome));
}

TEST_F(WaitsTest, AStrayExceptionBecomesTheOutcome) {
  auto routine = [&]() -> Task<int> {
    co_await settle(waits);
    throw std::logic_error("stage bug");
  };
  const auto outcome = runOnEventLoop(routine());
  // Index 1 holds the exception pointer; rethrowing it shows that the original type survived the
  // trip through the task.
  ASSERT_EQ(outcome.index(), 1u);
  EXPECT_THROW(std::rethrow_exception(std::get<1>(outcome)), std::logic_error);
}

}  // namespace
}  // namespace quorvale::selfcheck

#include "waits_test.moc"
