#include "bench/write_tests.h"

#include <array>
#include <system_error>

#include "bench/result_cells.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace zv::bench {

bool RandomWrite4KBWinThread(BenchContext& context, int queue_depth) {
  const QueueDepthTest test =
      queue_depth == 16  ? QueueDepthTest{&TestById("4k-qd16-write"), &BenchScores::_4KQD16_Write_Points}
      : queue_depth == 4 ? QueueDepthTest{&TestById("4k-qd4-write"), &BenchScores::_4KQD4_Write_Points}
                         : QueueDepthTest{&TestById("4k-write"), &BenchScores::_4K_Write_Points};
  return RunQueueDepthTest(context, Direction::Write, queue_depth, test);
}

bool SequentialWrite(BenchContext& context) {
  TestFileContext files = context.TestFiles();
  const bool created = CreateTestFileSeq4M(files, context.settings.WriteTestFileName);
  if (!created) {
    context.Fail(std::string(TestById("seq-write").description), files.failure);
    return false;
  }
  context.settings.WriteTestFileStale = false;
  return true;
}

void Random4KB_Write(BenchContext& context) {
  BenchRandom& random = ProcessRandom();
  random.SetSeed(2011);
  std::array<uint8_t, kBlock4KFixedSize> block;
  block.fill(0xFF);
  FillBlock4KFixed(block, Level2Row::Block4K, context.settings.CompressionLevel, random);
  const std::string& path = context.settings.ReadTestFileName;
  if (BenchFileSize(context.settings, path) >= 0) return;
  TestFile file = OpenBenchFile(context.settings, path, {Access::Write, Share::None, Disposition::CreateNew, kAttributeNormal});
  const auto length = static_cast<int64_t>(block.size());
  if (!file.IsOpen() || file.WriteAt(block.data(), block.size(), 0) != length)
    throw std::system_error(file.IsOpen() ? file.LastError() : file.OpenError(), std::generic_category(),
                            "Cannot write " + path);
}

}  // namespace zv::bench
