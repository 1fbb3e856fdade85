#pragma once

namespace quorvale::app {
class DocumentController;
}

namespace quorvale::devmodes {

// `--smoke-test`: starts the self-check on the running event loop, once the launch has asked
// for its untitled window. The run ends the process itself.
void startSmokeTest(app::DocumentController& controller);

}  // namespace quorvale::devmodes
