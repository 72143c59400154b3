#include "platform/io_ring.h"

#include <sys/uio.h>

#include <cstring>
#include <vector>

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
  // interrupting it; older kernels refuse those flags and get the plain ring.
  int result = -EINVAL;
  for (const unsigned flags : {IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN | IORING_SETUP_COOP_TASKRUN, 0u}) {
    io_uring_params params{};
    params.flags = IORING_SETUP_CQSIZE | flags;
    params.cq_entries = 2 * depth;
    result = io_uring_queue_init_params(depth, &ring_, &params);
    if (result != -EINVAL) break;
  }
  if (result < 0) return Failed("setup", result);
  open_ = true;
  return true;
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
