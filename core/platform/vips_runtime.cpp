#include "core/platform/vips_runtime.hpp"

#include <vips/vips.h>

#include <mutex>

namespace quorvale {

void ensureVipsStarted() {
  static std::once_flag started;
  std::call_once(started, [] { static_cast<void>(VIPS_INIT("quorvale")); });
}

}  // namespace quorvale
