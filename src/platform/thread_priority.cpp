#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace zv {
namespace {

constexpr int kWorkerNice = -5;

}  // namespace

void RaiseThisThreadPriority() {
  const id_t thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0 && current > kWorkerNice) ::setpriority(PRIO_PROCESS, thread, kWorkerNice);
}

}  // namespace zv
