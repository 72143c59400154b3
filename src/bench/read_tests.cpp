// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/read_tests.h"

#include <cstring>
#include <optional>
#include <string>

#include "bench/result_cells.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace zv::bench {
namespace {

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
  context.Fail(test, std::move(message));
  return false;
}

// A stop ends a test early: what it measured so far is not its figure.
bool ReportStopped(BenchContext& context, const BenchTest& test) {
  MarkDone(context.host, test.cells);
  context.Fail(test, "Stopped");
  return false;
}

struct RandomReadMeasurement {
  int64_t bytes = 0;
  uint32_t ms = 0;
};

// Nothing when the file could not be opened or read in full ("Error!" or
// the short-file message shown) or a stop ended it; the test's failure says
// which. The MB/s cell is red from the open on.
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
    context.Fail(test, settings.ReadTestFileName + ": " + file.OpenErrorText());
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

}  // namespace

bool SequentialRead(BenchContext& context, const BenchTest& test) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  const RowCells& cells = test.cells;
  TestFile file = OpenBenchFile(settings, settings.ReadTestFileName, TestOpenModes::kSequentialRead);
  if (!file.IsOpen()) {
    host.ShowMessage("Error reading testfile!");
    context.Fail(test, settings.ReadTestFileName + ": " + file.OpenErrorText());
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

  Conclude(context, test, ResultOf(test, MeasuredAlone(total, ms, kBlock4M)));
  return true;
}

bool RandomBlockRead(BenchContext& context, const BenchTest& test) {
  const int64_t block = test.pattern.block_kib * int64_t{1024};
  const std::optional<RandomReadMeasurement> measured = MeasureRandomReads(context, block, test);
  if (!measured) return false;
  Conclude(context, test, ResultOf(test, MeasuredAlone(measured->bytes, measured->ms, block)));
  return true;
}

}  // namespace zv::bench
