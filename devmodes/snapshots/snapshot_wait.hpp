#pragma once

// The one way the snapshot run waits: a local event loop turns (timers, queued worker results
// and paints arrive meanwhile) until the condition holds or the limit runs out. A wait that
// runs out simply ends.

#include <chrono>
#include <functional>

namespace quorvale::devmodes::snapshots {

// True when `holds` came true within `limit`; it is tested before the first poll, so a
// condition that already holds costs no turn of the loop.
bool waitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit,
               std::chrono::milliseconds poll);

// Lets the event loop turn for `duration`.
void pauseFor(std::chrono::milliseconds duration);

}  // namespace quorvale::devmodes::snapshots
