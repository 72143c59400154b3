// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/write_tests.h"

#include <array>
#include <system_error>

#include "platform/file_io.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace zv::bench {

// The file is made with the context's test-file settings. On failure, the reason kept in `files`
// is reported through context.Fail before false is returned.
bool SequentialWrite(BenchContext& context, const BenchTest& test) {
  TestFileContext files = context.TestFiles();
  const bool created = CreateTestFileSeq4M(files, context.settings.WriteTestFileName);
  if (!created) {
    context.Fail(test, files.failure);
    return false;
  }
  // The stale flag is cleared only after a successful creation. A failed attempt leaves it
  // unchanged.
  context.settings.WriteTestFileStale = false;
  return true;
}

void Random4KB_Write(BenchContext& context) {
  BenchRandom& random = ProcessRandom();
  // The fixed seed makes the block's content repeat from run to run at the same compression level.
  random.SetSeed(2011);
  std::array<uint8_t, kBlock4KFixedSize> block;
  // The block is prefilled with 0xFF before FillBlock4KFixed writes into it.
  block.fill(0xFF);
  FillBlock4KFixed(block, Level2Row::Block4K, context.settings.CompressionLevel, random);
  const std::string& path = context.settings.ReadTestFileName;
  // A non-negative size means the read test file already exists, so nothing is written.
  if (BenchFileSize(context.settings, path) >= 0) return;
  // CreateNew with no sharing means an existing file is never overwritten.
  TestFile file = OpenBenchFile(context.settings, path, {Access::Write, Share::None, Disposition::CreateNew, kAttributeNormal});
  const auto length = static_cast<int64_t>(block.size());
  // An open failure throws the open error. A short write throws the file's last error.
  if (!file.IsOpen() || file.WriteAt(block.data(), block.size(), 0) != length)
    throw std::system_error(file.IsOpen() ? file.LastError() : file.OpenError(), std::generic_category(),
                            "Cannot write " + path);
}

}  // namespace zv::bench
