// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/result_cells.h"

#include "testfiles/test_files.h"

namespace zv::bench {

// Repainting right after the fill change makes the red show before the test starts its work; the
// row's other cells keep their look.
void MarkRunning(Host& host, const RowCells& cells) {
  host.SetFill(cells.mbs, kColorRed);
  host.Repaint(cells.mbs);
}

// Called by Conclude on success and on the failure paths that follow MarkRunning, so the red fill
// ends together with the test.
void MarkDone(Host& host, const RowCells& cells) {
  host.SetFill(cells.mbs, kColorCellDone);
  host.Repaint(cells.mbs);
}

RowTexts RowTextsOf(const BenchTest& test, const TestResult& result) {
  return MakeRowTexts(test.wording, result.measured);
}

// Seq_Random and ReadWriteMix are fixed words taken from the pattern's flags. BlockSize and QD
// come from the measurement, not the catalog row, so a workbench run reports its own thread count.
TestResult ResultOf(const BenchTest& test, const Measured& measured) {
  TestResult result;
  result.test = &test;
  result.measured = measured;
  store::BenchmarkDetailRow& row = result.row;
  row.Description = test.description;
  row.Seq_Random = test.pattern.sequential ? "Seq" : "Random";
  row.ReadWriteMix = test.pattern.write ? "Write" : "Read";
  row.BlockSize = measured.block;
  row.QD = measured.workers;
  row.RespTime = static_cast<double>(ResponseTimeOf(measured));
  row.MB_read = static_cast<double>(measured.mb);
  row.IOPS = static_cast<double>(measured.iops);
  row.MBs = static_cast<double>(measured.mbs);
  // The minimum and maximum response times are filled only when the measurement carries them;
  // otherwise those fields keep their default values.
  if (measured.min_ms) row.RespTime_Min_ms = static_cast<double>(*measured.min_ms);
  if (measured.max_ms) row.RespTime_Max_ms = static_cast<double>(*measured.max_ms);
  return result;
}

// The braced list follows Measured's member order: bytes, run time, block, workers, MB, MB/s,
// IOPS, then the min and max access times converted from ticks to milliseconds.
Measured MeasuredByWorkers(const workbench::WorkbenchTotals& t) {
  return {t.t_Bytes, t.t_RunTime, t.BlockSize, t.NumThreads, t.t_MB, t.t_MBs, t.t_IOPS,
          workbench::TicksToMs(t.minAccTime), workbench::TicksToMs(t.maxAccTime)};
}

// The order is the row's texts, then the done fill, then the score field, then the record. Record
// stores a history row and also keeps the result; Keep alone holds it only in the context's
// results.
void Conclude(BenchContext& context, const BenchTest& test, TestResult result) {
  ShowRowTexts(context.host, test.cells, RowTextsOf(test, result));
  MarkDone(context.host, test.cells);
  // test.score is a pointer to a member of BenchScores, so each row writes its own field with its
  // MB/s figure.
  context.scores.*test.score = result.measured.mbs;
  if (StoresHistory(test))
    context.Record(result);
  else
    context.Keep(std::move(result));
}

bool TestFileMustBeCreated(const RunSettings& settings, Direction direction) {
  // A stale flag forces a new file even when the size is right; HoldsTestSize covers a file that
  // is missing or short.
  return direction == Direction::Read
             ? settings.ReadTestFileStale || !HoldsTestSize(settings, settings.ReadTestFileName)
             : settings.WriteTestFileStale || !HoldsTestSize(settings, settings.WriteTestFileName);
}

bool EnsureTestFileFor(BenchContext& context, Direction direction) {
  // When the file is fine, nothing is announced and no creation result is recorded.
  if (!TestFileMustBeCreated(context.settings, direction)) return true;
  const BenchTest& seq_write = TestFileCreation();
  return context.Announced(seq_write, [&] {
    // The read file's creation is filed under kReadFileResultId; the write file's creation is
    // filed under the creation test's own id.
    TestFileContext files = context.TestFiles(direction == Direction::Read ? kReadFileResultId : seq_write.id);
    const bool whole = direction == Direction::Read ? EnsureReadTestFile(files) : EnsureWriteTestFile(files);
    if (!whole) context.Fail(seq_write, files.failure);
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
  // This check guarantees MeasuredByWorkers' precondition that the run moved data.
  if (totals.t_Bytes == 0 || totals.t_RunTime <= 0) return "No bytes measured on " + target;
  return {};
}

}  // namespace

bool RunQueueDepthTest(BenchContext& context, const BenchTest& test) {
  const Direction direction = test.pattern.write ? Direction::Write : Direction::Read;
  // The && stops here when the file could not be made, so nothing is measured on a missing or
  // short file.
  return EnsureTestFileFor(context, direction) &&
         MeasureQueueDepthTest(context, test, context.read_workbench.MaxRandom_Limit());
}

bool MeasureQueueDepthTest(BenchContext& context, const BenchTest& test, int64_t read_range) {
  const bool writes = test.pattern.write;
  const int queue_depth = test.pattern.queue_depth;
  MarkRunning(context.host, test.cells);
  const workbench::DrivenRun run = workbench::RunQueueDepth(
      {writes ? workbench::WorkbenchKind::Write : workbench::WorkbenchKind::Read, queue_depth,
       test.pattern.block_kib * 1024, read_range},
      context.settings, context.host);
  const workbench::WorkbenchTotals& totals = run.totals;
  // What the workers did shows in their window, measured in full or not.
  if (run.refusal.empty()) (writes ? context.write_workbench : context.read_workbench).ShowRun(run);
  const std::string& target = writes ? context.settings.WriteTestFileName : context.settings.ReadTestFileName;
  // The stop flag is read after the run has returned, so a stop that arrives during the run
  // counts.
  if (std::string failure = QueueDepthFailure(totals, queue_depth, target, context.host.StopRequested());
      !failure.empty()) {
    MarkDone(context.host, test.cells);
    // A refused start has no worker to show why.
    if (!run.refusal.empty()) context.host.ShowMessage(run.refusal);
    context.Fail(test, std::move(failure));
    return false;
  }
  // Percentiles and the per-second IOPS are attached before Conclude, so Keep's judgement sees the
  // course.
  TestResult result = ResultOf(test, MeasuredByWorkers(totals));
  result.latency = ReportedPercentiles(totals.Latency);
  result.course.iops_per_second = totals.IopsPerSecond;
  Conclude(context, test, std::move(result));
  return true;
}

}  // namespace zv::bench
