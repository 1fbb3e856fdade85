#include "devmodes/selfcheck/sandbox/sandbox_check_mode.hpp"

#include <cstdio>

namespace quorvale::devmodes {

int runSandboxCheckMode(int, char**, const app::LaunchOptions&) {
  // Not built yet: say so and fail, so no run mistakes it for a pass.
  std::fprintf(stderr, "quorvale: --sandbox-check is not available in this build\n");
  return 1;
}

}  // namespace quorvale::devmodes
