#pragma once

// Waiting without blocking the GUI thread or nesting an event loop: each awaiter below
// suspends the calling routine and resumes it from the application's own event loop, by a
// precise single-shot timer or by an event posted from a worker. Every wait that depends on
// something else finishing has a deadline; at it the wait ends (false, nothing or a time-out
// error) and whatever completes later is dropped without touching the waiter.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <concepts>
#include <coroutine>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/work/application_work.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/task.hpp"

namespace quorvale::selfcheck {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Where a run's waits resume and what interrupts them. The context object lives on the GUI
// thread for the whole run and outlives every wait and every worker started through it.
class Waits {
 public:
  Waits(QObject& context, std::stop_token interruption) : context_(&context), stop_(interruption) {}

  QObject* context() const { return context_; }
  std::stop_token interruption() const { return stop_; }
  bool interrupted() const { return stop_.stop_requested(); }

 private:
  QObject* context_;
  std::stop_token stop_;
};

// The pause after an action that lets the window catch up.
inline constexpr Milliseconds settleTime{40};

// Resumes after `duration` (at least one pass of the event loop). An interruption does not
// shorten it: the routines that sleep ignore it and look again afterwards.
struct SleepAwaiter {
  QObject* context;
  Milliseconds duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> routine) const {
    QTimer::singleShot(std::max(duration, Milliseconds{0}), Qt::PreciseTimer, context,
                       [routine] { routine.resume(); });
  }
  void await_resume() const noexcept {}
};

inline SleepAwaiter sleep(const Waits& waits, Milliseconds duration) {
  return {waits.context(), duration};
}
inline SleepAwaiter settle(const Waits& waits) {
  return sleep(waits, settleTime);
}

// Tests `condition` every `interval` until it holds (true) or `limit` has passed (false); the
// deadline is tested first, so a limit of 0 never calls the condition. An interruption ends
// the wait with its error.
template <std::predicate Condition>
Task<std::expected<bool, RunError>> pollUntil(const Waits& waits, Condition condition,
                                              Milliseconds interval, Milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (true) {
    if (Clock::now() >= deadline) co_return false;
    if (waits.interrupted()) co_return std::unexpected(RunError::interrupted());
    if (condition()) co_return true;
    co_await sleep(waits, interval);
  }
}

namespace detail {

// The meeting point of one wait: the first of completion, deadline, interruption or loss of
// the object waited on decides; the waiter is resumed once, from the event loop; later
// arrivals find it done and change nothing.
template <class T>
class OneShot : public std::enable_shared_from_this<OneShot<T>> {
 public:
  using Result = std::expected<T, RunError>;

  explicit OneShot(QObject* context) : context_(context) {}

  // GUI thread only.
  void finish(Result result) {
    if (done_) return;
    done_ = true;
    result_.emplace(std::move(result));
    if (deadline_) deadline_->deleteLater();
    for (auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
    // Resumed from the event loop, never from inside whoever completed it.
    QTimer::singleShot(0, context_, [self = this->shared_from_this()] { self->waiter_.resume(); });
  }
  // Any thread: hands the result to the GUI thread first.
  void post(Result result) {
    QMetaObject::invokeMethod(
        context_,
        [self = this->shared_from_this(), result = std::move(result)]() mutable {
          self->finish(std::move(result));
        },
        Qt::QueuedConnection);
  }

  void arm(std::coroutine_handle<> waiter, Milliseconds limit, std::stop_token interruption) {
    waiter_ = waiter;
    deadline_ = new QTimer(context_);
    deadline_->setSingleShot(true);
    deadline_->setTimerType(Qt::PreciseTimer);
    std::weak_ptr<OneShot> weak = this->shared_from_this();
    QObject::connect(deadline_, &QTimer::timeout, context_, [weak] {
      if (auto self = weak.lock()) self->finish(std::unexpected(RunError::timedOut()));
    });
    deadline_->start(std::max(limit, Milliseconds{0}));
    if (interruption.stop_possible()) {
      stopCallback_.emplace(interruption, std::function<void()>([weak, context = context_] {
                              // request_stop may come from any thread.
                              QMetaObject::invokeMethod(
                                  context,
                                  [weak] {
                                    if (auto self = weak.lock())
                                      self->finish(std::unexpected(RunError::interrupted()));
                                  },
                                  Qt::QueuedConnection);
                            }));
    }
  }
  void keep(QMetaObject::Connection connection) {
    if (done_) {
      QObject::disconnect(connection);
    } else {
      connections_.push_back(std::move(connection));
    }
  }

  bool done() const { return done_; }
  QObject* context() const { return context_; }
  Result take() { return std::move(*result_); }

 private:
  QObject* context_;
  bool done_ = false;
  std::optional<Result> result_;
  std::coroutine_handle<> waiter_;
  QPointer<QTimer> deadline_;
  std::vector<QMetaObject::Connection> connections_;
  std::optional<std::stop_callback<std::function<void()>>> stopCallback_;
};

template <class T, class Start>
struct OneShotAwaiter {
  std::shared_ptr<OneShot<T>> state;
  Milliseconds limit;
  std::stop_token interruption;
  Start start;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> routine) {
    state->arm(routine, limit, interruption);
    if (interruption.stop_requested()) {
      state->finish(std::unexpected(RunError::interrupted()));
      return;
    }
    std::move(start)(state);
  }
  std::expected<T, RunError> await_resume() { return state->take(); }
};

template <class T, class Start>
OneShotAwaiter<T, Start> oneShot(const Waits& waits, Milliseconds limit, Start start) {
  return {std::make_shared<OneShot<T>>(waits.context()), limit, waits.interruption(),
          std::move(start)};
}

}  // namespace detail

// Hands out the result of a callback-style operation; may be called from any thread, and
// more than once (only the first call counts). Holding one keeps nothing of the waiter alive
// beyond a small shared record.
template <class T>
class Completion {
 public:
  explicit Completion(std::shared_ptr<detail::OneShot<T>> state) : state_(std::move(state)) {}
  // Out of line: inlined into a caller that hands it a plain value, g++ 12 takes the unused
  // error's text for uninitialised (-Wmaybe-uninitialized) in the optimised unity build.
  [[gnu::noinline]] void operator()(std::expected<T, RunError> result) const {
    state_->post(std::move(result));
  }

 private:
  std::shared_ptr<detail::OneShot<T>> state_;
};

// Starts a callback-style operation with `start(Completion<T>)` and waits up to `limit` for
// its completion.
template <class T, std::invocable<Completion<T>> Start>
auto callback(const Waits& waits, Milliseconds limit, Start start) {
  return detail::oneShot<T>(
      waits, limit, [start = std::move(start)](std::shared_ptr<detail::OneShot<T>> state) mutable {
        start(Completion<T>(std::move(state)));
      });
}

// Runs `work` on one of the application's worker threads and waits up to `limit` for its
// value. A worker that ends after the deadline still runs to its end; its value is dropped.
// An exception it throws fails the wait with its text.
template <std::invocable Work>
auto onWorker(const Waits& waits, Milliseconds limit, Work work) {
  using R = std::invoke_result_t<Work>;
  return callback<R>(waits, limit, [work = std::move(work)](Completion<R> done) mutable {
    // Shared, so that a work that can only be moved still makes a job that can be copied.
    app::applicationWork().post([work = std::make_shared<Work>(std::move(work)), done] {
      try {
        done((*work)());
      } catch (const std::exception& error) {
        done(std::unexpected(RunError::failed(error.what())));
      } catch (...) {
        done(std::unexpected(RunError::failed("unknown error")));
      }
    });
  });
}

// Waits up to `limit` for the next emission of `signal` by `sender` and yields its arguments.
// The sender's destruction ends the wait as gone.
template <class Sender, class... Args>
auto nextSignal(const Waits& waits, Sender* sender, void (Sender::*signal)(Args...),
                Milliseconds limit) {
  using Values = std::tuple<std::decay_t<Args>...>;
  return detail::oneShot<Values>(
      waits, limit, [sender, signal](std::shared_ptr<detail::OneShot<Values>> state) {
        if (sender == nullptr) {
          state->finish(std::unexpected(RunError::gone("the sender")));
          return;
        }
        std::weak_ptr<detail::OneShot<Values>> weak = state;
        state->keep(QObject::connect(sender, signal, state->context(), [weak](const Args&... args) {
          if (auto self = weak.lock()) self->finish(Values(args...));
        }));
        state->keep(QObject::connect(sender, &QObject::destroyed, state->context(), [weak] {
          if (auto self = weak.lock()) self->finish(std::unexpected(RunError::gone("the sender")));
        }));
      });
}

// Whether `operation` returns without failing before `limit` passes. The operation runs on
// its own; a time-out leaves it running, and its later end changes nothing. An operation that
// fails, or a run being interrupted, gives false.
Task<bool> finishes(const Waits& waits, double limitSeconds,
                    Task<std::expected<void, RunError>> operation);

// The limit of `finishes` as the time-outs use it: seconds, rounded to milliseconds.
Milliseconds secondsLimit(double seconds);

}  // namespace quorvale::selfcheck
