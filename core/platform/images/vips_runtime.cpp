#include "core/platform/images/vips_runtime.hpp"

#include <vips/vips.h>

namespace quorvale {

bool vipsIsReady() {
  // A function-local static is initialised exactly once, other threads waiting for it.
  static const bool ready = [] {
    if (VIPS_INIT("quorvale") != 0) return false;
    // libvips keeps recent operations for reuse with the same inputs. Every decode here
    // starts from fresh bytes, so nothing would ever be reused, while each kept pipeline
    // holds its buffers and the photo's file bytes.
    vips_cache_set_max(0);
    return true;
  }();
  return ready;
}

namespace {

// libvips starts with the process, on its main thread. Started on first use instead, it may
// start on a worker that first needs it while the main thread is already leaving the process:
// starting loads its modules, and a module loaded once the loader has run the exit handlers of
// GLib's object library makes the loader set up GLib's types a second time, which aborts.
[[maybe_unused]] const bool startedWithTheProcess = vipsIsReady();

}  // namespace

}  // namespace quorvale
