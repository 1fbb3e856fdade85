#include "app/work/work_queue.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quorvale::app {

WorkQueue::WorkQueue(int maxThreads) : maxThreads_(std::max(1, maxThreads)) {}

WorkQueue::~WorkQueue() {
  shutDown();
}

void WorkQueue::post(std::function<void()> job) {
  post(std::function<void(std::stop_token)>(
      [job = std::move(job)](std::stop_token /*stop*/) { job(); }));
}

void WorkQueue::post(std::function<void(std::stop_token)> job) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  jobs_.push_back({std::move(job), stop_.get_token()});
  // Each idle thread takes one of the waiting jobs; more jobs than that need another thread.
  if (std::ssize(jobs_) <= idle_ || std::ssize(threads_) >= maxThreads_) {
    wake_.notify_one();
    return;
  }
  try {
    threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had: a running one takes the job, and with none it runs here rather
    // than never.
    if (!threads_.empty()) {
      wake_.notify_one();
      return;
    }
    auto jobs = std::exchange(jobs_, {});
    lock.unlock();
    for (Job& pending : jobs) pending.run(pending.stop);
  }
}

void WorkQueue::clear() {
  std::lock_guard lock(mutex_);
  jobs_.clear();
}

void WorkQueue::cancel() {
  std::lock_guard lock(mutex_);
  jobs_.clear();
  stop_.request_stop();
  stop_ = std::stop_source();
}

void WorkQueue::shutDown() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    jobs_.clear();
    stop_.request_stop();
    threads = std::move(threads_);
    wake_.notify_all();
  }
  for (std::jthread& thread : threads)
    if (thread.joinable()) thread.join();
}

void WorkQueue::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    wake_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
    --idle_;
    if (closed_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job.run(job.stop);
    job = {};  // the job's captures go before the lock is taken again
    lock.lock();
  }
}

}  // namespace quorvale::app
