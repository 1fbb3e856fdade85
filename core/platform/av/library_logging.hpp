#pragma once

// Keeps the media libraries from writing to standard error: FFmpeg reports errors only, and
// libvips' warnings and messages (a truncated photo, say) are dropped. Failures still reach
// the caller as values; an application window has no terminal to read them in, and the
// developer modes keep their standard streams for their own reports.

namespace quorvale {

// Called once at start-up, before any library is used.
void quietLibraryLogging();

}  // namespace quorvale
