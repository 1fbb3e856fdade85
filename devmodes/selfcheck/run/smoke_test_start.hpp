#pragma once

namespace quorvale::app {
class DocumentController;
}

namespace quorvale::devmodes {

// `--smoke-test`: starts the self-check on the running event loop, once the launch has asked
// for its untitled window. The run ends the process itself; closing the last window quits
// nothing meanwhile.
void startSmokeTest(app::DocumentController& controller);

// The event loop ended while the run still went on (something quit the application): the run
// fails with that, cleans up, prints its summary and ends the process with status 1.
[[noreturn]] void smokeTestLoopEnded();

}  // namespace quorvale::devmodes
