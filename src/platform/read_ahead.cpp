// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/read_ahead.h"

#include <algorithm>
#include <cerrno>

namespace zv {
namespace {

// Rounds up to a whole number of units: 5000 bytes in units of 4096 gives 8192.
int64_t WholeUnits(int64_t bytes, int64_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

// reader_ is the last member, so it starts only after the buffers, semaphores and chunk size
// exist. Each buffer is a whole chunk, so the last read, rounded up to whole units, still fits.
ChunkReadAhead::ChunkReadAhead(TestFile& file, int64_t chunk_bytes, int64_t alignment)
    : file_(file),
      size_(file.Size()),
      chunk_(WholeUnits(chunk_bytes, alignment)),
      alignment_(alignment),
      buffers_{AlignedBuffer(static_cast<size_t>(chunk_)), AlignedBuffer(static_cast<size_t>(chunk_))},
      reader_([this] { ReadAll(); }) {}

ChunkReadAhead::~ChunkReadAhead() {
  quit_ = true;
  // A reader blocked in acquire wakes, sees quit_ and returns. A slot can then hold two counts.
  for (auto& room : free_) room.release();
  reader_.join();
}

ChunkReadAhead::Chunk ChunkReadAhead::Next() {
  full_[next_].acquire();
  return chunks_[next_];
}

void ChunkReadAhead::Done() {
  free_[next_].release();
  next_ ^= 1;
}

void ChunkReadAhead::ReadAll() {
  for (int64_t offset = 0, index = 0;; offset += chunk_, ++index) {
    const size_t slot = static_cast<size_t>(index % 2);
    free_[slot].acquire();
    if (quit_) return;
    Chunk& chunk = chunks_[slot];
    // Past the end the size clips to 0, which marks the end.
    chunk = {buffers_[slot].data(), offset, std::max<int64_t>(0, std::min(chunk_, size_ - offset)), 0};
    if (chunk.bytes > 0) {
      const int64_t got =
          file_.ReadAt(buffers_[slot].data(), static_cast<size_t>(WholeUnits(chunk.bytes, alignment_)), offset);
      if (got < chunk.bytes) chunk.error = file_.LastError() != 0 ? file_.LastError() : EIO;
    }
    // The end or an error is still handed over before the reader stops.
    const bool last = chunk.bytes == 0 || chunk.error != 0;
    full_[slot].release();
    if (last) return;
  }
}

}  // namespace zv
