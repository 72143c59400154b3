// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The priority and the processor of a measuring thread.

namespace zv {

// Raises the calling thread a step above normal (nice -5), like the
// platform's "highest" thread priority, where this process may raise
// priorities; otherwise leaves it as it is.
void RaiseThisThreadPriority();

// Keeps the calling thread on processor `cpu` from now on where this process
// may run there; otherwise leaves it where it may run.
void KeepThisThreadOn(int cpu);

}  // namespace zv
