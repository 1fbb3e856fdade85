#include "devmodes/selfcheck/run/smoke_test_start.hpp"

#include <QApplication>
#include <cstdio>

namespace quorvale::devmodes {

void startSmokeTest(app::DocumentController&) {
  // Not built yet: say so and fail, so no run mistakes it for a pass.
  std::puts("quorvale: the self-check is not available in this build");
  QApplication::exit(1);
}

}  // namespace quorvale::devmodes
