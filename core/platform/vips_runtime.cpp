#include "core/platform/vips_runtime.hpp"

#include <vips/vips.h>

namespace quorvale {

bool vipsIsReady() {
  // A function-local static is initialised exactly once, other threads waiting for it.
  static const bool ready = VIPS_INIT("quorvale") == 0;
  return ready;
}

}  // namespace quorvale
