#include "bench/read_tests.h"

#include <cstring>
#include <string>

#include "bench/result_cells.h"
#include "core/text_format.h"
#include "core/throughput.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace zv::bench {
namespace {

namespace tf = ThroughputFormulas;

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kBlock4M = 4 * kMiB;
// The single-threaded random reads stay within 999 MiB per GiB of test size.
constexpr int64_t kRandomReadRangePerGiB = 1'047'527'424;

// A read that comes back short means the file ends before the test size:
// its figures would count the missing part as a slow drive.
bool ReportShortFile(BenchContext& context, const BenchTest& test, int read_errno) {
  MarkDone(context.host, test.cells);
  std::string message = "Error reading testfile! " + context.settings.ReadTestFileName;
  message += read_errno != 0 ? std::string(": ") + std::strerror(read_errno) : " is shorter than the test size.";
  context.host.ShowMessage(message);
  context.Fail(std::string(test.description), std::move(message));
  return false;
}

// A stop ends a test early: what it measured so far is not its figure.
bool ReportStopped(BenchContext& context, const BenchTest& test) {
  MarkDone(context.host, test.cells);
  context.Fail(std::string(test.description), "Stopped");
  return false;
}

bool RandomBlockRead(BenchContext& context, int64_t block, const BenchTest& test, const char* elapsed_unit) {
  const std::optional<RandomReadMeasurement> measured = MeasureRandomReads(context, block, test);
  const RowCells& cells = test.cells;
  if (!measured) return false;
  Host& host = context.host;
  const int64_t total = measured->bytes;
  const uint32_t ms = measured->ms;
  const long double mbs = tf::MBs(total, ms);
  const long double response_ms = tf::ResponseTimeMs(mbs, block);
  const long double iops = tf::IOPS(total, block, ms);
  const int64_t whole_mb = tf::MBTotal(total);
  host.SetCaption(cells.response_time, FormatShortest(ms / 1000.0L) + "sec");
  host.SetHint(cells.response_time, FormatFixed(ms, 0) + elapsed_unit);
  host.SetCaption(cells.response_time, FormatFixed(response_ms, 4) + "ms");
  host.SetCaption(cells.iops, FormatFixed(iops, 2));
  host.SetCaption(cells.mb, FormatFixed(tf::MB(total), 1));
  host.SetHint(cells.mb, std::to_string(total) + "bytes");
  host.SetCaption(cells.mbs, FormatFixed(mbs, 2));
  host.SetHint(cells.mbs, std::to_string(ms) + "ms, " + std::to_string(whole_mb) + "MB total ," +
                              FormatShortest(ms > 0 ? whole_mb / tf::Seconds(ms) : 0) + " MB/s");
  MarkDone(host, cells);

  TestResult result;
  result.row = {std::string(test.description), "Random", "Read", block, 1, static_cast<double>(response_ms),
                static_cast<double>(tf::MB(total)), static_cast<double>(iops), static_cast<double>(mbs),
                std::nullopt, std::nullopt};
  (block == 32 * 1024 ? context.scores._32K_Points : context.scores._128K_Points) = mbs;
  context.Record(result);
  return true;
}

}  // namespace

std::optional<RandomReadMeasurement> MeasureRandomReads(BenchContext& context, int64_t block, const BenchTest& test) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  BenchRandom& random = ProcessRandom();
  random.ReseedFromClock();
  const int64_t range = kRandomReadRangePerGiB * settings.TestSizeGB;
  const bool draw32 = settings.TestSizeGB <= 2;

  TestFile file = OpenBenchFile(settings, settings.ReadTestFileName, TestOpenModes::kRandomRead);
  if (!file.IsOpen()) {
    host.ShowMessage("Error!");
    host.SetStatus(settings.ReadTestFileName + ": " + file.OpenErrorText());
    context.Fail(std::string(test.description), settings.ReadTestFileName + ": " + file.OpenErrorText());
    return std::nullopt;
  }
  AlignedBuffer buffer(static_cast<size_t>(block));
  MarkRunning(host, test.cells);
  const int64_t max_reads = 128'000 * settings.TestSizeGB;
  const uint32_t start = TickCount();
  int64_t count = 0;
  int64_t total = 0;
  bool short_read = false, stopped = false;
  for (;;) {
    const int64_t offset = draw32 ? random.RandomOffset32(static_cast<uint32_t>(range), 4096, true)
                                  : random.RandomOffset64(range, 4096);
    const int64_t n = file.ReadAt(buffer.data(), static_cast<size_t>(block), offset);
    total += n;
    ++count;
    if (n != block) {
      short_read = true;
      break;
    }
    if (count % 100 == 0) {
      host.ProcessMessages();
      if ((stopped = host.StopRequested())) break;
    }
    if (count == max_reads) break;
    if (TickElapsedMs(start) > settings.RandomReadRunMs) break;
  }
  const int read_errno = file.LastError();
  file.Close();
  const uint32_t ms = TickElapsedMs(start);
  if (short_read) {
    ReportShortFile(context, test, read_errno);
    return std::nullopt;
  }
  if (stopped) {
    ReportStopped(context, test);
    return std::nullopt;
  }
  return RandomReadMeasurement{total, ms};
}

bool SequentialRead(BenchContext& context) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  const BenchTest& test = TestById("seq-read");
  const RowCells& cells = test.cells;
  TestFile file = OpenBenchFile(settings, settings.ReadTestFileName, TestOpenModes::kSequentialRead);
  if (!file.IsOpen()) {
    host.ShowMessage("Error reading testfile!");
    context.Fail(std::string(test.description), settings.ReadTestFileName + ": " + file.OpenErrorText());
    return false;
  }
  MarkRunning(host, cells);
  // Each pass covers the first 1000 MiB per GiB of the file.
  const int64_t pass_end = settings.TestSizeGB * 1000 * kMiB;
  const int64_t max_wraps = 9 * settings.TestSizeGB;
  const int64_t total_limit = 2 * settings.TestSizeGB * 1024 * kMiB;
  const uint32_t limit_ms = static_cast<uint32_t>(kSeqReadMsPerGiB * settings.TestSizeGB);
  uint8_t* buffer = DataBuffer().data();
  const uint32_t start = TickCount();
  int64_t total = 0;
  int64_t pos = 0;
  int64_t wraps = 0;
  bool short_read = false, stopped = false;
  for (;;) {
    const int64_t n = file.ReadAt(buffer, kBlock4M, pos);
    total += n;
    pos += n;
    if (n != kBlock4M) {
      short_read = true;
      break;
    }
    if (pos >= pass_end) {
      ++wraps;
      if (wraps < max_wraps) pos = 0;
    }
    if (total >= total_limit) break;
    if (TickElapsedMs(start) >= limit_ms || (stopped = host.StopRequested())) break;
  }
  const uint32_t ms = TickElapsedMs(start);
  const int read_errno = file.LastError();
  file.Close();
  if (short_read) return ReportShortFile(context, test, read_errno);
  if (stopped) return ReportStopped(context, test);

  const long double mb = tf::MB(total);
  const long double mbs = tf::MBs(total, ms);
  const long double response_ms = tf::ResponseTimeMs(mbs, kBlock4M);
  const long double iops = tf::IOPS(total, kBlock4M, ms);
  const int64_t whole_mb = tf::MBTotal(total);
  context.scores._Seq_Points = mbs;
  host.SetCaption(cells.response_time, FormatShortest(ms / 1000.0L) + "sec");
  host.SetHint(cells.response_time, FormatFixed(ms, 0) + "ms");
  host.SetCaption(cells.response_time, FormatFixed(response_ms, 4) + "ms");
  host.SetCaption(cells.iops, FormatFixed(iops, 2));
  host.SetCaption(cells.mb, FormatFixed(whole_mb, 1));
  host.SetHint(cells.mb, FormatFixed(total, 0) + "bytes");
  host.SetCaption(cells.mbs, FormatFixed(mbs, 2));
  host.SetHint(cells.mbs, std::to_string(ms) + "ms, " + std::to_string(whole_mb) + "MB total ," +
                              FormatShortest(mbs) + " MB/s");
  MarkDone(host, cells);

  TestResult result;
  result.row = {std::string(test.description), "Seq", "Read", kBlock4M, 1, static_cast<double>(response_ms),
                static_cast<double>(mb), static_cast<double>(iops), static_cast<double>(mbs), std::nullopt, std::nullopt};
  context.Record(result);
  return true;
}

QueueDepthTest ReadQueueDepthRow(int queue_depth) {
  return queue_depth == 16  ? QueueDepthTest{&TestById("4k-qd16"), &BenchScores::_4KQD16_Points}
         : queue_depth == 4 ? QueueDepthTest{&TestById("4k-qd4"), &BenchScores::_4KQD4_Points}
                            : QueueDepthTest{&TestById("4k"), &BenchScores::_4K_Points};
}

bool Random4KBWinThread(BenchContext& context, int queue_depth) {
  return RunQueueDepthTest(context, Direction::Read, queue_depth, ReadQueueDepthRow(queue_depth));
}

bool Random32KBWin(BenchContext& context) {
  return RandomBlockRead(context, 32 * 1024, TestById("32k"), "ms");
}

bool Random128KBWin(BenchContext& context) {
  return RandomBlockRead(context, 128 * 1024, TestById("128k"), " ms");
}

}  // namespace zv::bench
