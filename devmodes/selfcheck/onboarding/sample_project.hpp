#pragma once

// The sample project from the Help menu: it fills an empty window, its pictures go into the
// run's own folder, it plays, it exports as the promised movie, and opening it again while
// the window has work puts it into a second window.

#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// Whether every path lies in `folder` and `folder` lies in the system's temporary folder,
// links in either resolved.
bool generatedInRunFolder(const std::vector<std::string>& paths,
                          const std::filesystem::path& folder,
                          const std::filesystem::path& temporary);

// The stage "Sample project from Help"; ends with an error when the sample or its export
// runs out of time, the window goes away or the run is interrupted.
StageTask checkSampleProject(RunState& run);

}  // namespace quorvale::devmodes
