#pragma once

// Background work of the application as a whole rather than of one window. The application
// shuts it down when it quits, after its windows went, so nothing of it runs on into the
// process's exit; work posted after that is dropped.

#include "app/work/work_queue.hpp"

namespace quorvale::app {

WorkQueue& applicationWork();

}  // namespace quorvale::app
