#include "bench/enterprise_tests.h"

#include <string>

#include "bench/read_tests.h"
#include "bench/result_cells.h"
#include "core/text_format.h"
#include "core/throughput.h"
#include "workbench/workbench.h"

namespace zv::bench {
namespace {

namespace tf = ThroughputFormulas;

constexpr int64_t kBlock8K = 8192;
// The whole-disk reads are 4 KiB at 4 KiB offsets.
constexpr int64_t kPhysicalBlock = 4096;

// The offsets a whole-disk read may start at lie below this: the device's
// size rounded down to whole blocks, so a last partial block (a device of
// 64 MiB + 512 bytes) is never drawn and its short read never fails a run.
int64_t WholeBlocksRange(int64_t device_size) { return device_size - device_size % kPhysicalBlock; }

// The swapped target and range of a physical-drive run, put back however
// the run ends.
class PhysicalTarget {
 public:
  PhysicalTarget(RunSettings& settings, workbench::Workbench& workbench)
      : settings_(settings),
        workbench_(workbench),
        file_name_(settings.ReadTestFileName),
        limit_(workbench.MaxRandom_Limit()) {
    settings.ReadTestFileName = settings.PhysicalDriveName;
    workbench.SetMaxRandom_Limit(WholeBlocksRange(settings.PhysicalDriveSize));
  }
  ~PhysicalTarget() {
    settings_.ReadTestFileName = file_name_;
    workbench_.SetMaxRandom_Limit(limit_);
  }
  PhysicalTarget(const PhysicalTarget&) = delete;
  PhysicalTarget& operator=(const PhysicalTarget&) = delete;

 private:
  RunSettings& settings_;
  workbench::Workbench& workbench_;
  const std::string file_name_;
  const int64_t limit_;
};

}  // namespace

long double Show8KResult(Host& host, int64_t bytes, uint32_t ms) {
  const long double secs = tf::Seconds(ms);
  const int64_t whole_mb = tf::MBTotal(bytes);
  const long double mbs = tf::MBs(bytes, ms);
  const long double iops = tf::IOPS(bytes, kBlock8K, ms);
  const long double response_ms = tf::ResponseTimeMs(mbs, kBlock8K);
  const RowCells& cells = TestById("8k").cells;
  host.SetCaption(cells.response_time, FormatFixed(response_ms, 4) + "ms");
  host.SetHint(cells.response_time, FormatFixed(ms, 0) + "ms");
  host.SetCaption(cells.mb, FormatFixed(whole_mb, 1));
  host.SetHint(cells.mb, FormatFixed(bytes, 0) + "bytes");
  host.SetCaption(cells.iops, FormatFixed(iops, 2));
  host.SetCaption(cells.mbs, FormatFixed(mbs, 2));
  host.SetHint(cells.mbs, std::to_string(ms) + "ms, " + std::to_string(whole_mb) + "MB total ," +
                                 FormatShortest(secs > 0 ? whole_mb / secs : 0) + " MB/s");
  return mbs;
}

bool Random8KBWin(BenchContext& context) {
  const BenchTest& test = TestById("8k");
  const std::optional<RandomReadMeasurement> measured = MeasureRandomReads(context, kBlock8K, test);
  if (!measured) return false;
  const long double mbs = Show8KResult(context.host, measured->bytes, measured->ms);
  MarkDone(context.host, test.cells);
  context.scores._8K_Points = mbs;
  // Kept for the command line's JSON; this test stores no history row.
  TestResult result;
  result.row = {std::string(test.description), "Random", "Read", kBlock8K, 1,
                static_cast<double>(tf::ResponseTimeMs(mbs, kBlock8K)), static_cast<double>(tf::MB(measured->bytes)),
                static_cast<double>(tf::IOPS(measured->bytes, kBlock8K, measured->ms)), static_cast<double>(mbs),
                std::nullopt, std::nullopt};
  context.Keep(std::move(result));
  return true;
}

bool Seq64KWrite(BenchContext& context) {
  TestFileContext files = context.TestFiles();
  // A drive too slow for the whole file within the time limit gets the rate
  // it reached as its result; the short file is no write test file.
  if (!CreateTestFileSeq64K(files, context.settings.WriteTestFileName)) {
    context.settings.WriteTestFileStale = true;
    if (!files.seq64k_row) {
      context.Fail(std::string(TestById("seq64k").description), files.failure);
      return false;
    }
  }
  // Kept for the command line's JSON; this test stores no history row.
  context.Keep({*files.seq64k_row, std::nullopt, {}});
  return true;
}

bool Random4KBWinThreadPHY(BenchContext& context, int queue_depth) {
  RunSettings& settings = context.settings;
  QueueDepthTest test = ReadQueueDepthRow(queue_depth);
  test.test = &TestById(queue_depth == 1 ? "4k-qd1-phy" : "4k-qd4-phy");
  std::string refusal;
  if (settings.PhysicalDriveName.empty() || settings.PhysicalDriveSize <= 0)
    refusal = "No physical drive holds " + settings.TestDrive + ": the physical-drive tests can't run there";
  else if (WholeBlocksRange(settings.PhysicalDriveSize) == 0)
    refusal = settings.PhysicalDriveName + " holds " + std::to_string(settings.PhysicalDriveSize) +
              " bytes, less than one " + std::to_string(kPhysicalBlock) + "-byte block";
  if (!refusal.empty()) {
    // The message box's own word first, then why: a front end that shows
    // only messages (the command line) still tells the cause.
    const std::string message = "Error! " + refusal;
    context.host.ShowMessage(message);
    context.host.SetStatus(refusal);
    context.Fail(std::string(test.test->description), message);
    return false;
  }
  const PhysicalTarget target(settings, context.read_workbench);
  return MeasureQueueDepthTest(context, Direction::Read, queue_depth, test);
}

}  // namespace zv::bench
