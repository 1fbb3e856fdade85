#pragma once

#include "app/shell/launch_options.hpp"

namespace quorvale::devmodes {

// `--ui-snapshots DIR`: renders the interface headless into PNG files. Called before any
// application object exists (the mode makes its own); returns the process's exit status.
int runSnapshotMode(int argc, char** argv, const app::LaunchOptions& launch);

}  // namespace quorvale::devmodes
