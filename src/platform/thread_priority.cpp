// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace zv {
namespace {

constexpr int kWorkerNice = -5;

}  // namespace

// getpriority may legitimately return -1, so errno is cleared first and checked after. The nice
// value is only lowered, never raised, and a failing setpriority is ignored.
void RaiseThisThreadPriority() {
  const id_t thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0 && current > kWorkerNice) ::setpriority(PRIO_PROCESS, thread, kWorkerNice);
}

// Pins the thread only when `cpu` is within the set's range and already allowed by the current
// affinity mask; otherwise nothing changes.
void KeepThisThreadOn(int cpu) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (cpu < 0 || cpu >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(cpu, &allowed))
    return;
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(cpu, &only);
  ::sched_setaffinity(0, sizeof only, &only);
}

}  // namespace zv
