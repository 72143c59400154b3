#include "bench/result_cells.h"

#include "core/text_format.h"
#include "core/throughput.h"
#include "testfiles/test_files.h"

namespace zv::bench {

void MarkRunning(Host& host, const ResultCells& cells) {
  host.SetFill(cells.mbs, kColorRed);
  host.Repaint(cells.mbs);
}

void MarkDone(Host& host, const ResultCells& cells) {
  host.SetFill(cells.mbs, kColorCellDone);
  host.Repaint(cells.mbs);
}

TestResult ShowQueueDepthResult(Host& host, const ResultCells& cells, const workbench::WorkbenchTotals& totals,
                                RuntimeHint runtime_hint) {
  // Both totals are sums over the workers: the rate of one worker.
  const long double per_worker_mbs = totals.t_MBRead / (totals.t_ReadTime / 1000.0L);
  const long double response_ms = ThroughputFormulas::ResponseTimeMs(per_worker_mbs, 4096);
  const long double min_ms = workbench::TicksToMs(totals.minAccTime);
  const long double max_ms = workbench::TicksToMs(totals.maxAccTime);
  const std::string min_max = "min/max acc.time (ms) " + FormatFixed(min_ms, 5) + "/" + FormatFixed(max_ms, 5);
  const bool qd1 = totals.NumThreads == 1;
  const std::string runtime = FormatShortest(totals.t_ReadTime) + "ms" + " - ";

  host.SetCaption(cells.response_time, FormatFixed(response_ms, 4) + "ms");
  host.SetHint(cells.response_time,
               (runtime_hint == RuntimeHint::Always || qd1 ? "Runtime lenght " : "") + runtime + min_max);
  host.SetCaption(cells.mb, FormatFixed(totals.t_MBRead, 1));
  host.SetHint(cells.mb, FormatFixed(totals.t_ReadBytes, 0) + "bytes");
  host.SetCaption(cells.iops, FormatFixed(totals.t_IOPS, 2));
  if (qd1) host.SetHint(cells.iops, min_max);
  host.SetCaption(cells.mbs, FormatFixed(totals.t_MBSRead, 2));
  host.SetHint(cells.mbs, FormatShortest(totals.t_ReadTime / totals.NumThreads) + "ms / " +
                              FormatFixed(totals.t_MBRead, 2) + "MB");

  TestResult result;
  store::BenchmarkDetailRow& row = result.row;
  row.BlockSize = totals.BlockSize;
  row.QD = totals.NumThreads;
  row.RespTime = static_cast<double>(response_ms);
  row.MB_read = static_cast<double>(totals.t_MBRead);
  row.IOPS = static_cast<double>(totals.t_IOPS);
  row.MBs = static_cast<double>(totals.t_MBSRead);
  row.RespTime_Min_ms = static_cast<double>(min_ms);
  row.RespTime_Max_ms = static_cast<double>(max_ms);
  result.latency = ReportedPercentiles(totals.Latency);
  return result;
}

bool RunQueueDepthTest(BenchContext& context, Direction direction, int queue_depth, const QueueDepthTest& test) {
  const bool reads = direction == Direction::Read;
  TestFileContext files = context.TestFiles();
  if (reads)
    EnsureReadTestFile(files);
  else
    EnsureWriteTestFile(files);

  MarkRunning(context.host, *test.cells);
  const workbench::WorkbenchTotals totals =
      workbench::RunQueueDepth(reads ? context.read_workbench : context.write_workbench, context.settings,
                               context.host, queue_depth, 4096);
  if (totals.t_ReadBytes == 0 || totals.t_ReadTime <= 0) {
    MarkDone(context.host, *test.cells);
    ++context.failures;
    return false;
  }
  TestResult result = ShowQueueDepthResult(context.host, *test.cells, totals,
                                           reads ? RuntimeHint::Always : RuntimeHint::QueueDepth1Only);
  MarkDone(context.host, *test.cells);
  context.scores.*test.score = totals.t_MBSRead;
  result.row.Description = test.description;
  result.row.Seq_Random = "Random";
  result.row.ReadWriteMix = reads ? "Read" : "Write";
  context.Record(result);
  return true;
}

}  // namespace zv::bench
