#pragma once

// Many blocking jobs (file reads) run side by side on threads of their own, never more at once
// than the caller allows: such work waits on the disk, not the processor, so it gets dedicated
// threads rather than the shared compute pool, and the limit holds exactly.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorvale {

// Runs `job(i)` once for every i in 0 … count − 1, on at most max(1, limit) threads at once,
// starting the jobs in index order, and returns when all have finished. The jobs run on new
// threads, never on the calling thread, unless no thread at all can be started; then they
// run one after another on the calling thread. A job must not throw.
void boundedParallelFor(std::size_t count, std::int64_t limit,
                        const std::function<void(std::size_t)>& job);

}  // namespace quorvale
