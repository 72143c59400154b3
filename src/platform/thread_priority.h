#pragma once
// The priority of a measuring thread.

namespace zv {

// Raises the calling thread a step above normal (nice -5), like the
// platform's "highest" thread priority, where this process may raise
// priorities; otherwise leaves it as it is.
void RaiseThisThreadPriority();

}  // namespace zv
