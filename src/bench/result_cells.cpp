#include "bench/result_cells.h"

#include "core/text_format.h"
#include "core/throughput.h"
#include "testfiles/test_files.h"

namespace zv::bench {

void MarkRunning(Host& host, const RowCells& cells) {
  host.SetFill(cells.mbs, kColorRed);
  host.Repaint(cells.mbs);
}

void MarkDone(Host& host, const RowCells& cells) {
  host.SetFill(cells.mbs, kColorCellDone);
  host.Repaint(cells.mbs);
}

TestResult ShowQueueDepthResult(Host& host, const RowCells& cells, const workbench::WorkbenchTotals& totals,
                                RuntimeHint runtime_hint) {
  // Both totals are sums over the workers: the rate of one worker.
  const long double per_worker_mbs = totals.t_MB / (totals.t_RunTime / 1000.0L);
  const long double response_ms = ThroughputFormulas::ResponseTimeMs(per_worker_mbs, 4096);
  const long double min_ms = workbench::TicksToMs(totals.minAccTime);
  const long double max_ms = workbench::TicksToMs(totals.maxAccTime);
  const std::string min_max = "min/max acc.time (ms) " + FormatFixed(min_ms, 5) + "/" + FormatFixed(max_ms, 5);
  const bool qd1 = totals.NumThreads == 1;
  const std::string runtime = FormatShortest(totals.t_RunTime) + "ms" + " - ";

  host.SetCaption(cells.response_time, FormatFixed(response_ms, 4) + "ms");
  host.SetHint(cells.response_time,
               (runtime_hint == RuntimeHint::Always || qd1 ? "Runtime lenght " : "") + runtime + min_max);
  host.SetCaption(cells.mb, FormatFixed(totals.t_MB, 1));
  host.SetHint(cells.mb, FormatFixed(totals.t_Bytes, 0) + "bytes");
  host.SetCaption(cells.iops, FormatFixed(totals.t_IOPS, 2));
  if (qd1) host.SetHint(cells.iops, min_max);
  host.SetCaption(cells.mbs, FormatFixed(totals.t_MBs, 2));
  host.SetHint(cells.mbs, FormatShortest(totals.t_RunTime / totals.NumThreads) + "ms / " +
                              FormatFixed(totals.t_MB, 2) + "MB");

  TestResult result;
  store::BenchmarkDetailRow& row = result.row;
  row.BlockSize = totals.BlockSize;
  row.QD = totals.NumThreads;
  row.RespTime = static_cast<double>(response_ms);
  row.MB_read = static_cast<double>(totals.t_MB);
  row.IOPS = static_cast<double>(totals.t_IOPS);
  row.MBs = static_cast<double>(totals.t_MBs);
  row.RespTime_Min_ms = static_cast<double>(min_ms);
  row.RespTime_Max_ms = static_cast<double>(max_ms);
  result.latency = ReportedPercentiles(totals.Latency);
  result.course.iops_per_second = totals.IopsPerSecond;
  return result;
}

bool TestFileMustBeCreated(const RunSettings& settings, Direction direction) {
  return direction == Direction::Read
             ? settings.ReadTestFileStale || !HoldsTestSize(settings, settings.ReadTestFileName)
             : settings.WriteTestFileStale || !HoldsTestSize(settings, settings.WriteTestFileName);
}

bool EnsureTestFileFor(BenchContext& context, Direction direction) {
  if (!TestFileMustBeCreated(context.settings, direction)) return true;
  const BenchTest& seq_write = TestById("seq-write");
  return context.Announced(seq_write, [&] {
    TestFileContext files = context.TestFiles(direction == Direction::Read ? kReadFileResultId : seq_write.id);
    const bool whole = direction == Direction::Read ? EnsureReadTestFile(files) : EnsureWriteTestFile(files);
    if (!whole) context.Fail(std::string(seq_write.description), files.failure);
    return whole;
  });
}

namespace {

// Why a queue-depth run did not measure what its row defines; "" when it did.
std::string QueueDepthFailure(const workbench::WorkbenchTotals& totals, int queue_depth, const std::string& target,
                              bool stopped) {
  if (stopped) return "Stopped";
  if (totals.WorkersOpened < queue_depth)
    return "Only " + std::to_string(totals.WorkersOpened) + " of " + std::to_string(queue_depth) +
           " workers ran on " + target + (totals.Error.empty() ? "" : ": " + totals.Error);
  if (totals.WorkersFailed > 0) return "Request errors: " + totals.Error;
  if (totals.t_Bytes == 0 || totals.t_RunTime <= 0) return "No bytes measured on " + target;
  return {};
}

}  // namespace

bool RunQueueDepthTest(BenchContext& context, Direction direction, int queue_depth, const QueueDepthTest& test) {
  return EnsureTestFileFor(context, direction) && MeasureQueueDepthTest(context, direction, queue_depth, test);
}

bool MeasureQueueDepthTest(BenchContext& context, Direction direction, int queue_depth, const QueueDepthTest& test) {
  const bool reads = direction == Direction::Read;
  MarkRunning(context.host, test.test->cells);
  workbench::Workbench& bench = reads ? context.read_workbench : context.write_workbench;
  const workbench::WorkbenchTotals totals =
      workbench::RunQueueDepth(bench, context.settings, context.host, queue_depth, 4096);
  const std::string& target = reads ? context.settings.ReadTestFileName : context.settings.WriteTestFileName;
  if (std::string failure = QueueDepthFailure(totals, queue_depth, target, context.host.StopRequested());
      !failure.empty()) {
    MarkDone(context.host, test.test->cells);
    // A refused start has no worker to show why.
    if (!bench.Refusal().empty()) context.host.ShowMessage(bench.Refusal());
    context.Fail(std::string(test.test->description), std::move(failure));
    return false;
  }
  TestResult result = ShowQueueDepthResult(context.host, test.test->cells, totals,
                                           reads ? RuntimeHint::Always : RuntimeHint::QueueDepth1Only);
  MarkDone(context.host, test.test->cells);
  context.scores.*test.score = totals.t_MBs;
  result.row.Description = test.test->description;
  result.row.Seq_Random = "Random";
  result.row.ReadWriteMix = reads ? "Read" : "Write";
  context.Record(result);
  return true;
}

}  // namespace zv::bench
