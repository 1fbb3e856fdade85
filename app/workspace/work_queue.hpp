#pragma once

// Worker threads of one owner that never make the owner wait: jobs run in posting order on at
// most a fixed number of threads, and destroying the queue drops the jobs not yet started
// while the running ones finish on their own threads, which then end. A job must therefore
// hold everything it uses (a plan, a cache) by value or shared pointer, never the owner.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace quorvale::app {

class WorkQueue {
 public:
  explicit WorkQueue(int maxThreads);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Runs `job` on a worker as soon as one is free. Threads are started on demand.
  void post(std::function<void()> job);
  // Drops the jobs not started yet.
  void clear();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int threads = 0;
    int idle = 0;
    bool closed = false;
  };
  static void run(const std::shared_ptr<State>& state);

  const int maxThreads_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorvale::app
