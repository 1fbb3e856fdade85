#include "core/platform/vips_runtime.hpp"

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

}  // namespace quorvale
