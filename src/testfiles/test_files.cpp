// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/test_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/kept_test_files.h"
#include "core/row_texts.h"
#include "core/text_format.h"
#include "core/throughput.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace zv {
namespace {

// Sizes in bytes: 4 MiB blocks for the creation of the main test file and 64 KiB blocks for the 64
// KB one.
constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kGiB = 1024 * kMiB;
constexpr int64_t kBlock4M = 4 * kMiB;
constexpr int64_t kBlock64K = 64 * 1024;

// The benchmark folder is ours alone: made by us, or found as a real folder
// we own, and held open for the session.
void UseFolderOf(RunSettings& settings) {
  // A folder that cannot be used throws TestFolderError, so the creation functions throw here
  // rather than return false.
  if (const auto folder = UseBenchFolder(settings); !folder->ok()) throw TestFolderError(folder->error());
}

namespace tf = ThroughputFormulas;

// What a creation that stopped short left: "<path> holds 64 of 1024 MB."
std::string HoldsText(const std::string& path, int64_t written, int64_t size) {
  // Both figures go through MBTotal, so the written amount and the test size use the same unit and
  // rounding.
  return path + " holds " + std::to_string(tf::MBTotal(written)) + " of " + std::to_string(tf::MBTotal(size)) + " MB.";
}

// A drive that refused a write: the file holds less than the test size.
// Returns the message shown.
std::string ShowWriteFailure(Host& host, const std::string& path, int64_t written, int64_t size) {
  // The returned text becomes context.failure, and CreateTestFileSeq4M may append the errno
  // description to it.
  std::string message = "Error writing testfile! " + HoldsText(path, written, size);
  host.ShowMessage(message);
  return message;
}

// The detail row of a whole sequential creation, QD1.
store::BenchmarkDetailRow SeqWriteRow(std::string_view description, int64_t block, int64_t total, uint32_t ms,
                                      long double mbs) {
  // Builds one QD1 sequential-write row: IOPS comes from total bytes, block size and elapsed ms,
  // and the response time from the rate and block size.
  store::BenchmarkDetailRow row;
  row.Description = description;
  row.Seq_Random = "Seq";
  row.ReadWriteMix = "Write";
  row.BlockSize = block;
  row.QD = 1;
  row.RespTime = static_cast<double>(tf::ResponseTimeMs(mbs, block));
  row.MB_read = static_cast<double>(tf::MBTotal(total));
  row.IOPS = static_cast<double>(tf::IOPS(total, block, ms));
  row.MBs = static_cast<double>(mbs);
  return row;
}

// Reuses the file only when it is not marked stale and already holds the test size; a successful
// creation clears the caller's stale flag, and a failed one leaves it set.
bool EnsureTestFile(TestFileContext& context, const std::string& path, bool& stale) {
  if (!stale && HoldsTestSize(context.settings, path)) return true;
  if (!CreateTestFileSeq4M(context, path)) return false;
  stale = false;
  return true;
}

}  // namespace

// Example: a limit of 60000 ms per GiB and a 2 GiB file pass 60 and 120 seconds to FormatShortest,
// followed by the MB/s reached and the HoldsText sentence.
std::string TimeLimitFailure(const std::string& path, int64_t written, int64_t size, uint32_t ms,
                             int64_t limit_ms_per_gib) {
  return "Time limit reached: " + FormatShortest(limit_ms_per_gib / 1000.0L) + " s per GiB, " +
         FormatShortest(limit_ms_per_gib * (size / static_cast<long double>(kGiB)) / 1000.0L) + " s for this file; " +
         FormatFixed(tf::MBs(written, ms), 2) + " MB/s reached. " + HoldsText(path, written, size);
}

// Called for whole and short files alike, so the row always shows what was measured.
void ShowSeq4MWriteRow(Host& host, int64_t total, uint32_t ms) {
  host.SetStatus("Testfile created in " + std::to_string(ms) + "ms");
  ShowRowTexts(host, kSeqWriteRow, MakeRowTexts(RowWording::SeqWrite, MeasuredAlone(total, ms, kBlock4M)));
  host.SetFill(kSeqWriteRow.mbs, kColorCellDone);
  host.Repaint(kSeqWriteRow.mbs);
}

// Clears failure and written first, so a caller never sees an earlier run's values; returns true
// only for a full-size file that flushed.
bool CreateTestFileSeq4M(TestFileContext& context, const std::string& path) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  context.failure.clear();
  context.written = 0;
  UseFolderOf(settings);
  // A stamp vouches only for the file it was written beside.
  DeleteBenchFile(settings, StampName(path));
  host.SetStatus("Creating testfile...");
  host.ProcessMessages();

  // If the file cannot be opened nothing is written and false is returned; the stamp is already
  // gone by then.
  TestFile file = OpenBenchFile(settings, path, TestOpenModes::CreateTestFile(settings.RandomIOFlags));
  if (!file.IsOpen()) {
    host.ShowMessage("Error creating testfile!");
    context.failure = path + ": " + file.OpenErrorText();
    host.SetStatus(context.failure);
    return false;
  }
  // The 4 MiB buffer is filled once and every block is written from it, at offset `total`.
  FillDataBuffer(settings.CompressionLevel, ProcessRandom());
  const uint8_t* data = DataBuffer().data();
  host.SetFill(kSeqWriteRow.mbs, kColorRed);
  host.Repaint(kSeqWriteRow.mbs);

  const int64_t size = settings.TestSizeGB * kGiB;
  // Example: with TestSizeGB = 2 the limit is twice kSeq4MWriteMsPerGiB milliseconds.
  const uint32_t limit_ms = static_cast<uint32_t>(kSeq4MWriteMsPerGiB * settings.TestSizeGB);
  const uint32_t start = TickCount();
  int64_t total = 0;
  int write_errno = -1;  // >= 0 once a write failed
  bool stopped = false;
  std::vector<double> step_mbs;
  // Reserves one rate per kSeqWriteRateStep bytes of the test size, plus one.
  step_mbs.reserve(static_cast<size_t>(size / kSeqWriteRateStep) + 1);
  int64_t step_start = QpcNow(), step_end = kSeqWriteRateStep;
  for (;;) {
    const int64_t written = file.WriteAt(data, kBlock4M, total);
    total += written;
    // Checked once per write: when the total passes the next step boundary, the MB/s of the bytes
    // since the previous boundary is recorded and the boundary moves on by one step.
    if (total >= step_end) {
      const int64_t now = QpcNow();
      step_mbs.push_back(static_cast<double>(tf::MBs(kSeqWriteRateStep, QpcElapsedMs(step_start, now))));
      step_start = now;
      step_end += kSeqWriteRateStep;
    }
    host.AmountDone(total, size);
    host.ProcessMessages();
    // The size check comes before the short-write check, so a write that brings the total to the
    // test size ends the loop as complete even if that write was short.
    if (total >= size) break;
    // A drive that refuses one write (a full disk) refuses the rest: waiting
    // out the time limit would only delay the error.
    if (written != kBlock4M) {
      write_errno = file.LastError();
      break;
    }
    // A stop or the time limit is checked only after a full write, so neither is reported together
    // with a write error.
    stopped = host.StopRequested();
    if (stopped || TickElapsedMs(start) >= limit_ms) break;
  }
  // Exposes how far the creation got, even on failure.
  context.written = total;
  const bool flushed = file.Flush();
  // A failed flush after a full-size write counts as a write failure, using errno as it stands
  // after Flush; a zero errno still selects the write-failure message but adds no description.
  if (!flushed && write_errno < 0 && total >= size) write_errno = errno;
  file.Close();
  const uint32_t ms = TickElapsedMs(start);
  const long double mbs = tf::MBs(total, ms);
  // A file is whole only if it reached full size and its flush succeeded; only then does it set
  // seq_write_points.
  const bool whole = total >= size && flushed;
  if (whole) context.seq_write_points = mbs;
  ShowSeq4MWriteRow(host, total, ms);
  if (!whole) {
    const std::string holds = HoldsText(path, total, size);
    // Picks the failure text: a write error, with the strerror text added only for a positive
    // errno, else a stop, else the time limit.
    if (write_errno >= 0) {
      context.failure = ShowWriteFailure(host, path, total, size);
      if (write_errno > 0) context.failure += std::string(" ") + std::strerror(write_errno);
    } else {
      context.failure = stopped ? "Stopped: " + holds : TimeLimitFailure(path, total, size, ms, kSeq4MWriteMsPerGiB);
    }
    // Nothing measures a short file: a later test makes a new one.
    DeleteBenchFile(settings, path);
    // The pause follows failures too, before control returns.
    SleepMs(250);
    return false;
  }

  // `record` is optional; when it is set, only a whole file is recorded, together with its
  // per-step rates.
  if (context.record)
    context.record(SeqWriteRow(kSeq4MWriteDescription, kBlock4M, total, ms, mbs), MeasuredAlone(total, ms, kBlock4M),
                   step_mbs);
  SleepMs(250);
  return true;
}

// Unlike the 4M creation, this one keeps a short file, always sets seq_write64_points once the
// file is open, and records a row for a timed-out file; it returns true only at full size.
bool CreateTestFileSeq64K(TestFileContext& context, const std::string& path) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  UseFolderOf(settings);
  host.SetStatus("Creating 64KB testfile...");
  host.ProcessMessages();
  // Both buffers get kDataBufferSize bytes, but only their first kFill64KSize bytes are filled,
  // and each write uses the first 64 KiB.
  AlignedBuffer second(kDataBufferSize);
  AlignedBuffer third(kDataBufferSize);
  context.failure.clear();
  // Resetting these means that a failed or stopped run leaves no row from an earlier run.
  context.seq64k_row.reset();
  context.seq64k_measured.reset();
  TestFile file = OpenBenchFile(settings, path, TestOpenModes::kCreate64K);
  bool complete = false;
  if (!file.IsOpen()) {
    host.ShowMessage("Error creating testfile!");
    context.failure = path + ": " + file.OpenErrorText();
    host.SetStatus(context.failure);
  } else {
    BenchRandom& random = ProcessRandom();
    FillDataBuffer64K({second.data(), second.size()}, {third.data(), third.size()}, settings.CompressionLevel, random);
    const uint8_t* buffers[3] = {DataBuffer().data(), second.data(), third.data()};
    host.SetFill(kSeq64KRow.mbs, kColorRed);
    host.Repaint(kSeq64KRow.mbs);

    const int64_t size = settings.TestSizeGB * kGiB;
    const uint32_t limit_ms = static_cast<uint32_t>(kSeq64KWriteMsPerGiB * settings.TestSizeGB);
    const uint32_t start = TickCount();
    int64_t total = 0;
    bool write_failed = false;
    bool stopped = false;
    for (;;) {
      // Each block comes from one of the three buffers chosen by NextInt(3), drawn from the same
      // generator right after the fills.
      const int64_t written = file.WriteAt(buffers[random.NextInt(3)], kBlock64K, total);
      total += written;
      host.AmountDone(total, size);
      if (total >= size) break;
      if (written != kBlock64K) {
        write_failed = true;
        break;
      }
      stopped = host.StopRequested();
      if (stopped || TickElapsedMs(start) >= limit_ms) break;
    }
    file.Flush();
    file.Close();
    const uint32_t ms = TickElapsedMs(start);
    host.SetStatus("Testfile created in " + std::to_string(ms) + "ms");
    const long double mbs = tf::MBs(total, ms);
    context.seq_write64_points = mbs;
    const Measured measured = MeasuredAlone(total, ms, kBlock64K);
    ShowRowTexts(host, kSeq64KRow, MakeRowTexts(RowWording::Seq64KWrite, measured));
    host.SetFill(kSeq64KRow.mbs, kColorCellDone);
    host.ProcessMessages();
    complete = total >= size;
    // A time-out is the only short ending that is neither a write failure nor a stop, so its rate
    // still counts as the drive's result.
    const bool timed_out = !complete && !write_failed && !stopped;
    // The time limit ends a slow drive's writes, and the rate it reached is
    // that drive's result.
    if (complete || timed_out) {
      context.seq64k_row = SeqWriteRow(kSeq64KWriteDescription, kBlock64K, total, ms, mbs);
      context.seq64k_measured = measured;
    }
    if (write_failed)
      context.failure = ShowWriteFailure(host, path, total, size);
    else if (stopped)
      context.failure = "Stopped: " + HoldsText(path, total, size);
    else if (timed_out)
      context.failure = TimeLimitFailure(path, total, size, ms, kSeq64KWriteMsPerGiB);
  }
  host.ProcessMessages();
  SleepMs(500);
  return complete;
}

// The file name and the stale flag both come from settings, so a successful creation clears
// settings.ReadTestFileStale.
bool EnsureReadTestFile(TestFileContext& context) {
  return EnsureTestFile(context, context.settings.ReadTestFileName, context.settings.ReadTestFileStale);
}

// The same as EnsureReadTestFile, with the write-test file's name and stale flag.
bool EnsureWriteTestFile(TestFileContext& context) {
  return EnsureTestFile(context, context.settings.WriteTestFileName, context.settings.WriteTestFileStale);
}

// Uses >=, so a file larger than the test size also counts as holding it.
bool HoldsTestSize(const RunSettings& settings, const std::string& path) {
  return BenchFileSize(settings, path) >= settings.TestSizeGB * kGiB;
}

}  // namespace zv
