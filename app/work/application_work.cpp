#include "app/work/application_work.hpp"

#include <algorithm>
#include <thread>

namespace quorvale::app {

WorkQueue& applicationWork() {
  // A job that outlasts its caller's wait must not hold up the next one: a thread each, up to
  // the machine's cores and never fewer than four.
  static WorkQueue work(static_cast<int>(std::max(4u, std::thread::hardware_concurrency())));
  return work;
}

}  // namespace quorvale::app
