#pragma once

// app/work: work queues, relays to the GUI thread and observation.
//
// Worker threads of one owner: jobs run in posting order on at most a fixed number of threads,
// which the queue owns and joins, so no job runs on after its owner is gone. Cancelling drops
// the jobs not yet started and asks the running ones to stop through their stop token; the
// owner cancels first, so that joining waits only for what cannot stop at once. A job must
// still hold what it uses (a plan, a cache) by value or shared pointer, never the owner, whose
// members may already be gone while the queue joins.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorvale::app {

class WorkQueue {
 public:
  explicit WorkQueue(int maxThreads);
  // Shuts the queue down: cancels, then joins.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Runs `job` on a worker as soon as one is free. Threads are started on demand. A job that
  // takes a stop token sees a stop requested when the queue is cancelled or shut down.
  void post(std::function<void()> job);
  void post(std::function<void(std::stop_token)> job);
  // Drops the jobs not started yet.
  void clear();
  // Drops the jobs not started yet and asks the running ones to stop; jobs posted afterwards
  // run as usual.
  void cancel();
  // Cancels and waits for the running jobs to return; jobs posted afterwards are dropped.
  // Harmless twice.
  void shutDown();

 private:
  struct Job {
    std::function<void(std::stop_token)> run;
    std::stop_token stop;
  };
  void work();

  const int maxThreads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::stop_source stop_;  // the running jobs' and the queued ones'; replaced by cancel()
  int idle_ = 0;
  bool closed_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace quorvale::app
