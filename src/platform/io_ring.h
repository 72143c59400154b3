// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A submission and completion ring (io_uring) for keeping many unbuffered
// requests in flight from one thread: the files and buffers are registered
// once, requests are queued without a system call, one system call
// submits them and posts the completions that arrived, and another collects
// completions only where none had arrived.

#include <liburing.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/file_io.h"

namespace zv {

class IoRing {
 public:
  IoRing() = default;
  ~IoRing();
  IoRing(const IoRing&) = delete;
  IoRing& operator=(const IoRing&) = delete;

  // Sets the ring up for `depth` requests in flight. False, with Error()
  // naming the cause, where the kernel has no io_uring (ENOSYS) or a policy
  // refuses it (EPERM: a seccomp filter, kernel.io_uring_disabled). Only
  // the thread that opened the ring may use it.
  bool Open(unsigned depth);
  const std::string& Error() const { return error_; }

  // The files requests name by index, in this order; they stay open while
  // the ring is used.
  bool RegisterFiles(std::span<const TestFile* const> files);
  // `count` buffers of `each` bytes from `base` on, named by index.
  bool RegisterBuffers(uint8_t* base, size_t each, unsigned count);

  // Queues a read or write of registered buffer `buffer` (at `data`) at
  // `offset` of registered file `file`; its completion carries `tag`. The
  // ring has room for `depth` queued and in flight.
  void QueueRead(unsigned file, unsigned buffer, uint8_t* data, unsigned length, int64_t offset, uint64_t tag) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    io_uring_prep_read_fixed(sqe, static_cast<int>(file), data, length, static_cast<uint64_t>(offset),
                             static_cast<int>(buffer));
    Finish(sqe, tag);
  }
  void QueueWrite(unsigned file, unsigned buffer, uint8_t* data, unsigned length, int64_t offset, uint64_t tag) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    io_uring_prep_write_fixed(sqe, static_cast<int>(file), data, length, static_cast<uint64_t>(offset),
                              static_cast<int>(buffer));
    Finish(sqe, tag);
  }

  // Submits what is queued and, where no completion is ready yet, waits
  // for one: in the same system call, or, with `watch`, by watching the ring
  // for up to kWatchMicroseconds first, collecting completions as soon as the
  // kernel flags them, which answers a fast drive without a reschedule.
  // Again after a signal. 0, or the -errno it failed with.
  int SubmitAndWait(bool watch);
  static constexpr int64_t kWatchMicroseconds = 100;

  // Submits what is queued at once and posts the completions that arrived,
  // without waiting. 0, or the -errno it failed with.
  int Submit();

  // Hands the completions ready when called to on_completion(tag, result),
  // result being the bytes transferred or -errno, without a system call.
  // Those a Submit() inside on_completion posts wait for the next call, so
  // each completion is timed after the call that submitted its request.
  template <class F>
  unsigned TakeCompletions(F&& on_completion) {
    const unsigned ready = io_uring_cq_ready(&ring_);
    unsigned head, taken = 0;
    io_uring_cqe* cqe;
    io_uring_for_each_cqe(&ring_, head, cqe) {
      if (taken == ready) break;
      on_completion(cqe->user_data, cqe->res);
      ++taken;
    }
    io_uring_cq_advance(&ring_, taken);
    return taken;
  }

 private:
  bool HasCompletions() { return io_uring_cq_ready(&ring_) > 0; }
  // Completions wait in the kernel for this thread to collect them.
  bool CompletionsFlagged() { return (IO_URING_READ_ONCE(*ring_.sq.kflags) & IORING_SQ_TASKRUN) != 0; }
  void Finish(io_uring_sqe* sqe, uint64_t tag) {
    sqe->flags |= IOSQE_FIXED_FILE;
    io_uring_sqe_set_data64(sqe, tag);
  }
  bool Failed(const char* what, int result);

  io_uring ring_{};
  bool open_ = false;
  int64_t watch_ticks_ = 0;
  std::string error_;
};

// Whether this process may set a ring up: "" or the cause, as IoRing::Open
// gives it.
std::string IoRingRefusal();

}  // namespace zv
