#pragma once

// libvips must be started once per process before any image operation, and starting it twice
// or from two threads at once is not safe; every user of libvips calls this first.

namespace quorvale {

// Starts libvips on the first call, from whichever thread comes first; later calls return at
// once. When libvips cannot start, its operations fail later with errors that callers handle.
void ensureVipsStarted();

}  // namespace quorvale
