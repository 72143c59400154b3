// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/read_ahead.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

// A file of `bytes` whose every 4 KiB unit carries its own number, written
// unbuffered.
std::string NumberedFile(const testing::TempDir& dir, int64_t bytes) {
  const std::string path = dir.File("numbered.tst");
  AlignedBuffer unit(4096);
  TestFile f = OpenTestFile(path, TestOpenModes::CreateTestFile(kRandomIoFlags));
  for (int64_t offset = 0; offset < bytes; offset += 4096) {
    const int64_t number = offset / 4096;
    std::memset(unit.data(), static_cast<int>(number & 0xFF), 4096);
    std::memcpy(unit.data(), &number, sizeof number);
    EXPECT_EQ(f.WriteAt(unit.data(), 4096, offset), 4096);
  }
  f.Flush();
  return path;
}

TEST(ChunkReadAhead, GivesTheWholeFileInOrderWithTheTailLast) {
  testing::TempDir dir;
  // Ten 16 KiB chunks and a 4 KiB tail; a file of whole chunks; an empty one.
  for (const int64_t bytes : {int64_t{10 * 16384 + 4096}, int64_t{4 * 16384}, int64_t{0}}) {
    SCOPED_TRACE(bytes);
    const std::string path = NumberedFile(dir, bytes);
    TestFile file = OpenTestFile(path, TestOpenModes::kRandomRead);
    ASSERT_TRUE(file.IsOpen());
    ChunkReadAhead reads(file, 16384, 4096);
    int64_t expected_offset = 0;
    for (;;) {
      const ChunkReadAhead::Chunk chunk = reads.Next();
      ASSERT_EQ(chunk.error, 0);
      if (chunk.bytes == 0) break;
      EXPECT_EQ(chunk.offset, expected_offset);
      for (int64_t unit = 0; unit < chunk.bytes; unit += 4096) {
        int64_t number = 0;
        std::memcpy(&number, chunk.data + unit, sizeof number);
        EXPECT_EQ(number, (chunk.offset + unit) / 4096);
      }
      expected_offset += chunk.bytes;
      reads.Done();
    }
    EXPECT_EQ(expected_offset, bytes);
  }
}

TEST(ChunkReadAhead, LeftBeforeTheEndStopsItsReader) {
  testing::TempDir dir;
  const std::string path = NumberedFile(dir, 64 * 4096);
  TestFile file = OpenTestFile(path, TestOpenModes::kRandomRead);
  ASSERT_TRUE(file.IsOpen());
  // Left with the reader waiting for room, and with a chunk still unread.
  for (int used : {0, 1, 3}) {
    ChunkReadAhead reads(file, 4096, 4096);
    for (int i = 0; i < used; ++i) {
      EXPECT_EQ(reads.Next().bytes, 4096);
      reads.Done();
    }
  }
}

}  // namespace
}  // namespace zv
