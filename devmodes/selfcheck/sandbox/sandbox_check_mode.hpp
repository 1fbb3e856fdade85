#pragma once

#include "app/shell/launch_options.hpp"

namespace quorvale::devmodes {

// `--sandbox-check PHASE PATH…`: one launch of the simulated-sandbox chain. Called before any
// application object exists (the mode makes its own); returns the process's exit status.
int runSandboxCheckMode(int argc, char** argv, const app::LaunchOptions& launch);

}  // namespace quorvale::devmodes
