#include "bench/write_tests.h"

#include <array>
#include <system_error>

#include "bench/result_cells.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace zv::bench {
namespace {

constexpr ResultCells kWrite4KCells{"AdvSmoothLabel49", "AdvSmoothLabel50", "AdvSmoothLabel51", "AdvSmoothLabel52"};
constexpr ResultCells kWrite4KQD4Cells{"AdvSmoothLabel59", "AdvSmoothLabel60", "AdvSmoothLabel61", "AdvSmoothLabel62"};
constexpr ResultCells kWrite4KQD16Cells{"AdvSmoothLabel64", "AdvSmoothLabel65", "AdvSmoothLabel66", "AdvSmoothLabel67"};

}  // namespace

bool RandomWrite4KBWinThread(BenchContext& context, int queue_depth) {
  const QueueDepthTest test =
      queue_depth == 16  ? QueueDepthTest{&kWrite4KQD16Cells, &BenchScores::_4KQD16_Write_Points, "Full, 4KB random write QD16"}
      : queue_depth == 4 ? QueueDepthTest{&kWrite4KQD4Cells, &BenchScores::_4KQD4_Write_Points, "Full, 4KB random write QD4"}
                         : QueueDepthTest{&kWrite4KCells, &BenchScores::_4K_Write_Points, "Full, 4KB random write"};
  return RunQueueDepthTest(context, Direction::Write, queue_depth, test);
}

bool SequentialWrite(BenchContext& context) {
  TestFileContext files = context.TestFiles();
  const bool created = CreateTestFileSeq4M(files, context.settings.WriteTestFileName);
  if (!created) {
    context.Fail("Full, 4MB Seq write", files.failure);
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
