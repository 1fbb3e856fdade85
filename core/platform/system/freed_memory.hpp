#pragma once

// What the process frees goes back to the system, so that its resident memory falls again
// once a window closes or an export ends, instead of staying at its highest.
//
// The C library's allocator raises its own threshold for blocks that get pages of their own
// each time such a block is freed, up to 32 MiB, and with it the free memory each of its
// per-thread pools keeps, up to 64 MiB: photo files read whole, decoded rows and the
// encoder's frames come and go on dozens of threads, and each pool's share of them stays
// resident long after the work is done.

namespace quorvale {

// Fixes both thresholds at 1 MiB for the rest of the process: larger blocks get pages of their
// own, handed back when freed, and a pool gives back what it keeps free above 1 MiB. Call at
// the start of the process, before its threads; harmless twice.
void returnFreedMemoryPromptly();

// After a burst of work: the pages of large pictures kept for reuse go back, and so do the
// free pages inside the allocator's pools. Takes a while on a large heap: call off the GUI
// thread.
void releaseFreedMemory();

}  // namespace quorvale
