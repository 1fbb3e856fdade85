#include "app/workspace/work_queue.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace quorvale::app {

WorkQueue::WorkQueue(int maxThreads) : maxThreads_(std::max(1, maxThreads)) {}

WorkQueue::~WorkQueue() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->jobs.clear();
  state_->wake.notify_all();
}

void WorkQueue::post(std::function<void()> job) {
  std::unique_lock lock(state_->mutex);
  state_->jobs.push_back(std::move(job));
  if (state_->idle > 0 || state_->threads >= maxThreads_) {
    state_->wake.notify_one();
    return;
  }
  ++state_->threads;
  lock.unlock();
  try {
    // Detached: the thread holds the state, so it may outlive the queue and finish its job.
    std::thread([state = state_] { run(state); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the job runs here rather than never.
    lock.lock();
    --state_->threads;
    if (state_->threads > 0) return;
    auto jobs = std::exchange(state_->jobs, {});
    lock.unlock();
    for (auto& pending : jobs) pending();
  }
}

void WorkQueue::clear() {
  std::lock_guard lock(state_->mutex);
  state_->jobs.clear();
}

void WorkQueue::run(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  while (true) {
    ++state->idle;
    state->wake.wait(lock, [&] { return state->closed || !state->jobs.empty(); });
    --state->idle;
    if (state->closed) break;
    auto job = std::move(state->jobs.front());
    state->jobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // the job's captures go before the lock is taken again
    lock.lock();
  }
  --state->threads;
}

}  // namespace quorvale::app
