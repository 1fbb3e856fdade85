#pragma once

// Where the threads of this process wait, and for how long: the benchmark binary stands in
// for the C library's condition-variable waits, contended mutex locks and futex waits (the
// one behind a future's `wait` and behind GLib's locks), and, while recording, adds up the
// time each thread spent blocked in each, by thread name and by the object waited on. It
// shows which stage waits on which (a render thread blocked on a future waits for a decode;
// the feed blocked on a condition variable waits for room in a queue), which a profile of
// thread states alone cannot tell apart from waiting for work. Outside a recording each
// wait costs one relaxed load more.

#include <cstdio>

namespace quorvale::bench::blocked {

// Starts adding up waits from now on, forgetting what an earlier recording added.
void start();
// Stops adding up and prints the totals by thread name and kind, then the objects waited on
// longest.
void print(std::FILE* out);

}  // namespace quorvale::bench::blocked
