// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/io_ring.h"

#include <sys/uio.h>

#include <cstring>
#include <vector>

#include "platform/clock.h"

namespace zv {

IoRing::~IoRing() {
  if (open_) io_uring_queue_exit(&ring_);
}

bool IoRing::Failed(const char* what, int result) {
  error_ = std::string("io_uring ") + what + ": " + std::strerror(-result);
  if (result == -ENOSYS) error_ += " (this kernel has no io_uring)";
  if (result == -EPERM) error_ += " (refused by a security policy or kernel.io_uring_disabled)";
  return false;
}

bool IoRing::Open(unsigned depth) {
  // The completion queue holds every request in flight, so none is dropped
  // while a batch is taken. The ring is used by the thread that sets it up
  // alone, so its completions can wait until that thread asks for them
  // (single issuer, deferred task work, kernel 6.1 on) rather than
  // interrupting it, and the ring flags when they wait; older kernels refuse
  // those flags and get the plain ring, whose completions arrive by
  // themselves.
  int result = -EINVAL;
  for (const unsigned flags : {IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN | IORING_SETUP_COOP_TASKRUN |
                                   IORING_SETUP_TASKRUN_FLAG,
                              0u}) {
    io_uring_params params{};
    params.flags = IORING_SETUP_CQSIZE | flags;
    params.cq_entries = 2 * depth;
    result = io_uring_queue_init_params(depth, &ring_, &params);
    if (result != -EINVAL) break;
  }
  if (result < 0) return Failed("setup", result);
  open_ = true;
  watch_ticks_ = kWatchMicroseconds * QpcFrequency() / 1000000;
  return true;
}

namespace {

// Calls a ring function again while a signal interrupts it; 0 or -errno.
template <class F>
int Retried(F&& call) {
  int result;
  do {
    result = call();
  } while (result == -EINTR);
  return result < 0 ? result : 0;
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

int IoRing::SubmitAndWait(bool watch) {
  if (HasCompletions()) return Retried([&] { return io_uring_submit_and_get_events(&ring_); });
  if (!watch) return Retried([&] { return io_uring_submit_and_wait(&ring_, 1); });
  // Sent first, so the drive works while this thread watches for its answer.
  if (const int result = Retried([&] { return io_uring_submit(&ring_); }); result < 0) return result;
  const int64_t until = QpcNow() + watch_ticks_;
  do {
    if (HasCompletions()) return 0;
    if (CompletionsFlagged()) {
      if (const int result = Retried([&] { return io_uring_get_events(&ring_); }); result < 0) return result;
    } else {
      CpuRelax();
    }
  } while (QpcNow() < until);
  return Retried([&] { return io_uring_submit_and_wait(&ring_, 1); });
}

int IoRing::Submit() {
  return Retried([&] { return io_uring_submit_and_get_events(&ring_); });
}

bool IoRing::RegisterFiles(std::span<const TestFile* const> files) {
  std::vector<int> fds;
  for (const TestFile* file : files) fds.push_back(file->fd_);
  const int result = io_uring_register_files(&ring_, fds.data(), static_cast<unsigned>(fds.size()));
  return result < 0 ? Failed("file registration", result) : true;
}

bool IoRing::RegisterBuffers(uint8_t* base, size_t each, unsigned count) {
  std::vector<iovec> buffers(count);
  for (unsigned i = 0; i < count; ++i) buffers[i] = {base + i * each, each};
  const int result = io_uring_register_buffers(&ring_, buffers.data(), count);
  return result < 0 ? Failed("buffer registration", result) : true;
}

std::string IoRingRefusal() {
  IoRing ring;
  return ring.Open(1) ? std::string() : ring.Error();
}

}  // namespace zv
