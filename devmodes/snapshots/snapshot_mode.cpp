#include "devmodes/snapshots/snapshot_mode.hpp"

#include <cstdio>

namespace quorvale::devmodes {

int runSnapshotMode(int, char**, const app::LaunchOptions&) {
  // Not built yet: say so and fail, so no run mistakes it for a pass.
  std::fprintf(stderr, "quorvale: --ui-snapshots is not available in this build\n");
  return 1;
}

}  // namespace quorvale::devmodes
