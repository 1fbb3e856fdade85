#pragma once

namespace quorvale {

// Starts libvips once for the whole process (as the process starts, on its main thread) and
// says whether it is usable. Every caller of libvips asks first; when it answers false, no
// libvips call may be made. libvips is never shut down: other threads may still use it
// while the process exits. Its operation cache is off, so a finished decode leaves nothing
// behind in libvips.
bool vipsIsReady();

}  // namespace quorvale
