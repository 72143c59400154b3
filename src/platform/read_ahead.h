// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole file read in order, one chunk ahead of its user, on a thread of
// its own: unbuffered reads get no readahead from the kernel, so without it
// the drive idles while the chunk before is worked on (hashed, compared).

#include <atomic>
#include <cstdint>
#include <semaphore>
#include <thread>

#include "platform/file_io.h"

namespace zv {

class ChunkReadAhead {
 public:
  struct Chunk {
    const uint8_t* data = nullptr;
    int64_t offset = 0;
    int64_t bytes = 0;  // 0: the end of the file
    int error = 0;      // the errno of a failed read; EIO for a short one
  };

  // Reads `file` from its start in chunks of `chunk_bytes` (whole units of
  // `alignment`, as unbuffered reads need); the last chunk holds the rest.
  ChunkReadAhead(TestFile& file, int64_t chunk_bytes, int64_t alignment);
  // Stops the reader after the read in flight and waits for it.
  ~ChunkReadAhead();
  ChunkReadAhead(const ChunkReadAhead&) = delete;
  ChunkReadAhead& operator=(const ChunkReadAhead&) = delete;

  // The next chunk, in order; its data stays valid until Done(). After the
  // end or an error there is no next chunk.
  Chunk Next();
  // The chunk Next() gave is used up: its buffer takes the read after next.
  void Done();

 private:
  void ReadAll();

  TestFile& file_;
  const int64_t size_;
  const int64_t chunk_;
  const int64_t alignment_;
  AlignedBuffer buffers_[2];
  Chunk chunks_[2];
  // Two counts of room: the destructor may wake a reader that waits for one.
  std::counting_semaphore<2> free_[2]{std::counting_semaphore<2>{1}, std::counting_semaphore<2>{1}};
  std::binary_semaphore full_[2]{std::binary_semaphore{0}, std::binary_semaphore{0}};
  std::atomic<bool> quit_{false};
  int next_ = 0;
  std::thread reader_;
};

}  // namespace zv
