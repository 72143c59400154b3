// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/endurance_loop.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <span>

#include "core/action_guard.h"
#include "core/test_file_action.h"
#include "core/text_format.h"
#include "endurance/md5_verify.h"
#include "platform/clock.h"
#include "platform/file_facts.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "platform/volumes.h"
#include "store/endurance_statements.h"
#include "testfiles/test_data.h"
#include "testfiles/test_files.h"

namespace zv::endurance {
namespace {

constexpr long double kMiB = 1024.0L * 1024;
constexpr long double kGiB = kMiB * 1024;
constexpr long double kTiB = kGiB * 1024;
constexpr int64_t kRandomWriteRangePerGiB = 1'047'527'424;  // 999 MiB
constexpr int64_t kRandomWriteCapMiB = 100;
constexpr int64_t kBlock4K = 4096;
// Milliseconds between two looks at the window in the random-write phase.
constexpr uint32_t kStopCheckMs = 100;
constexpr int kPauseStepMs = 20;

long double Rate(long double amount, long double seconds) { return seconds > 0 ? amount / seconds : 0; }

std::span<uint8_t> Whole(AlignedBuffer& buffer) { return {buffer.data(), buffer.size()}; }

// "mm/dd/yy hh:nn:ss - Write error <errno>", the memo line of a failed write.
std::string WriteErrorLine(int error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &local);
  return std::string(stamp) + " - " + "Write error " + std::to_string(error);
}

// What one endurance file came to: its bytes, and the errno of a first write
// that failed (0 when it worked or the name was taken).
struct WrittenFile {
  int64_t bytes = 0;
  int first_write_error = 0;
  bool written() const { return bytes > 0; }
};

// The run's end on a drive with no room left, named by the drive.
std::string FullDriveText(const RunSettings& settings, const std::string& path) {
  return "The drive " + settings.TestDrive + " is full: " + path + ": " + std::strerror(ENOSPC);
}

// One endurance file: a first chunk of 1..127 KiB, and for even numbers three
// more of 1..4095 KiB. Lengths are rounded up to the file's direct-I/O
// alignment so every write is one the drive accepts.
WrittenFile WriteEnduranceFile(EnduranceContext& c, const OwnedFolder& folder, int64_t number, AlignedBuffer& a,
                           AlignedBuffer& b, int64_t alignment) {
  const std::string name = EnduranceFileName(number);
  TestFile file = folder.Open(name, TestOpenModes::kEnduranceFile);
  const std::string path = folder.PathOf(name);
  // A name still taken (a file left by an interrupted run) is skipped; a
  // drive that refuses new files ends the run rather than loop doing nothing.
  if (!file.IsOpen() && file.OpenError() != EEXIST)
    throw EnduranceFolderError("Cannot create " + path + ": " + file.OpenErrorText());
  if (!file.IsOpen()) return {};
  BenchRandom& random = ProcessRandom();
  uint32_t k = random.NextInt(128);
  if (k == 0) k = 4;
  int64_t offset = file.WriteAt(a.data(), static_cast<size_t>(RoundUp(k * 1024, alignment)), 0);
  WrittenFile result;
  if (offset <= 0) {
    offset = 0;
    result.first_write_error = file.LastError() != 0 ? file.LastError() : EIO;
    c.error_log(WriteErrorLine(result.first_write_error));
  } else if (number % 2 == 0) {
    for (int chunk = 0; chunk < 3; ++chunk) {
      uint32_t kib = random.NextInt(4096);
      if (kib == 0) kib = 4;
      const uint8_t* source = DataBuffer().data();
      if (chunk == 1) {
        if (!c.settings.AllowDeduplication) FillTestBuffer(Whole(a), kib * 1024, c.settings.CompressionLevel, random);
        source = a.data();
      } else if (chunk == 2) {
        source = b.data();
      }
      offset += file.WriteAt(source, static_cast<size_t>(RoundUp(kib * 1024, alignment)), offset);
    }
  }
  file.Flush();
  file.Close();
  result.bytes = offset;
  return result;
}

// The rate displays over `bytes` written in `ms` of the current loop.
void ShowLoopFigures(EnduranceContext& c, int64_t bytes, uint32_t ms) {
  const EnduranceTotals& t = c.totals;
  const long double b = static_cast<long double>(bytes);
  const long double s = ms / 1000.0L;
  c.host.SetCaption(Cell::EnduranceGiBHour, FormatFixed(Rate(b / kGiB, s) * 3600, 2));
  c.host.SetCaption(Cell::EnduranceTiBDay, FormatFixed(Rate(b / kTiB, s) * 86400, 2));
  c.host.SetCaption(Cell::EnduranceMiBs, FormatFixed(Rate(b / kMiB, s), 2));
  c.host.SetCaption(Cell::EnduranceElapsed,
                    "Time elapsed " + FormatFixed(HoursBetween(t.endurance_started, WallClock::now()), 2) + " hours");
}

void ShowAverage(EnduranceContext& c, long double gib_this_session) {
  const long double seconds =
      std::chrono::duration<long double>(WallClock::now() - c.totals.endurance_started).count();
  c.host.SetCaption(Cell::EnduranceAvgMBs, FormatFixed(Rate(gib_this_session * 1024, seconds), 2));
}

// A checkpoint's displays, with the bytes of the loop so far not yet in the totals.
void ShowCheckpoint(EnduranceContext& c, int64_t files, int64_t bytes, uint32_t ms, int64_t free_bytes) {
  const EnduranceTotals& t = c.totals;
  const long double b = static_cast<long double>(bytes);
  c.host.SetCaption(Cell::EnduranceGiBFree, FormatFixed(free_bytes / kGiB, 2));
  c.host.SetCaption(Cell::EnduranceEndLabel, "Time elapsed (this loop)");
  c.host.SetCaption(Cell::EnduranceEndTime, FormatFixed(ms / 1000.0L, 2) + "s");
  c.host.SetCaption(Cell::EnduranceFilesActive, std::to_string(files));
  c.host.SetCaption(Cell::EnduranceGiBWritten, FormatFixed(b / kGiB + t.endurance_GB_written, 2));
  c.host.SetHint(Cell::EnduranceGiBWritten, FormatFixed(b + t.endurance_GB_written * kGiB, 0));
  const long double tib = b / kTiB + t.endurance_TB_written;
  c.host.SetCaption(Cell::EnduranceTiBWritten, FormatFixed(tib, 4));
  c.host.SetHint(Cell::EnduranceTiBWritten, FormatFixed(tib * kTiB / 1e12L, 3) + "TB written");
  c.host.SetCaption(Cell::EnduranceFilesCreated, FormatFixed(t.endurance_Files_created + files, 0));
  ShowLoopFigures(c, bytes, ms);
  const long double session = t.endurance_GB_written - t.endurance_GB_written_start_session;
  if (session > 0) ShowAverage(c, b / kGiB + session);
}

// Deletes the loop's file names, every number up to the maximum: files left
// by an interrupted earlier run go too. Only those names are touched.
void DeleteEnduranceFiles(EnduranceContext& c, const OwnedFolder& folder, int64_t max_files) {
  for (int64_t j = 1; j <= max_files; ++j) {
    // A link at one of our names goes too; what it points to stays.
    folder.Unlink(EnduranceFileName(j));
    if (j % 500 == 0) {
      c.host.SetStatus(std::to_string(j) + " files deleted...");
      c.host.ProcessMessages();
      SleepMs(c.settings.endurance_delete_delay_ms);
    }
  }
  SleepMs(c.settings.endurance_delete_delay_ms);
}

void Pause(EnduranceContext& c) {
  const uint32_t t0 = TickCount();
  const int64_t pause_ms = c.settings.endurance_pause_ms;
  if (pause_ms <= 0) return;
  c.host.SetStatus("pausing for " + std::to_string(pause_ms / 1000) + " seconds");
  while (TickElapsedMs(t0) < pause_ms && !c.host.StopRequested()) {
    c.host.ProcessMessages();
    SleepMs(std::min<int64_t>(kPauseStepMs, pause_ms - TickElapsedMs(t0)));
  }
  c.host.SetStatus("");
}

}  // namespace

std::string EnduranceFileName(int64_t number) { return "TESTFILE" + std::to_string(number) + ".TXT"; }

void EnduranceTest(EnduranceContext& c, int64_t loop_no, int64_t& log_uid) {
  RunSettings& s = c.settings;
  EnduranceTotals& t = c.totals;
  const int32_t remembered_level = s.CompressionLevel;
  // Read once: the deletion covers every number this phase may have used,
  // whatever the field shows by then.
  const int64_t max_files = c.values.MaxFilesToCreate;
  int64_t bytes = 0;
  log_uid = store::InsertEnduranceLog(c.db(), {loop_no, "Start loop", s.CompressionLevel, DeduplicationColumn(s)});
  const uint32_t t_start = TickCount();

  EnduranceFolder held;
  std::exception_ptr failure;
  int64_t files_written = 0;
  std::string full_drive;
  bool files_logged = false;
  try {
    held = UseEnduranceFolder(s, c.host);
    const OwnedFolder& folder = *held.folder;
    AlignedBuffer a(kDataBufferSize);
    AlignedBuffer b(kDataBufferSize);
    BenchRandom& random = ProcessRandom();
    FillTestBuffer(Whole(DataBuffer()), kDataBufferPayload, s.CompressionLevel, random);
    FillTestBuffer(Whole(a), kDataBufferPayload, s.CompressionLevel, random);
    FillTestBuffer(Whole(b), kDataBufferPayload, s.CompressionLevel, random);
    const int64_t alignment = UnbufferedTransferUnit(folder.path());
    for (int64_t i = 1; i <= max_files; ++i) {
      // Looked at before every file, so that a drive already below the
      // minimum gets no file at all; a statvfs is cheap beside a file.
      const int64_t free_bytes = std::max<int64_t>(folder.AvailableBytes(), 0);
      if (free_bytes / 1024 < c.values.defMinGBFree * (int64_t{1} << 20)) {
        c.host.Announce("Loop " + std::to_string(loop_no) + ": " + FormatFixed(free_bytes / kGiB, 2) +
                        " GiB free is below the Min GiB Free of " + std::to_string(c.values.defMinGBFree) +
                        ": the loop's files stop at " + std::to_string(files_written));
        break;
      }
      const WrittenFile file = WriteEnduranceFile(c, folder, i, a, b, alignment);
      bytes += file.bytes;
      if (file.written()) ++files_written;
      // A full drive ends the run once the loop's figures are in: later
      // files would only count failures.
      if (file.first_write_error == ENOSPC) {
        full_drive = FullDriveText(s, folder.PathOf(EnduranceFileName(i)));
        break;
      }
      if (s.RandomizeCompressibility && i % 10 == 0) {
        s.CompressionLevel = static_cast<int32_t>(random.NextInt(5));
        FillTestBuffer(Whole(DataBuffer()), kDataBufferPayload, s.CompressionLevel, random);
      }
      if (i % 20 == 0) ShowCheckpoint(c, files_written, bytes, TickElapsedMs(t_start), std::max<int64_t>(folder.AvailableBytes(), 0));
      // Pumping after every file, not only at checkpoints, lets a Stop end
      // the phase within a file's time.
      c.host.ProcessMessages();
      if (c.host.StopRequested()) break;
    }
    const uint32_t d = TickElapsedMs(t_start);
    const long double b_total = static_cast<long double>(bytes);
    t.endurance_GB_written += b_total / kGiB;
    t.endurance_TB_written += b_total / kTiB;
    t.endurance_Files_created += files_written;
    c.host.SetCaption(Cell::EnduranceAvgMBsLastLoop, FormatFixed(Rate(b_total / kMiB, d / 1000.0L), 2));
    store::UpdateEnduranceLogFiles(c.db(), log_uid, files_written, static_cast<double>(b_total / kMiB), d, d / 1000.0);
    files_logged = true;
    c.host.SetCaption(Cell::EnduranceGiBWritten, FormatFixed(t.endurance_GB_written, 2));
    c.host.SetCaption(Cell::EnduranceTiBWritten, FormatFixed(t.endurance_TB_written, 4));
    c.host.SetHint(Cell::EnduranceTiBWritten, FormatFixed(t.endurance_TB_written * kTiB / 1e12L, 3) + "TB written");
    c.host.SetCaption(Cell::EnduranceFilesCreated, FormatFixed(t.endurance_Files_created, 0));
    ShowLoopFigures(c, bytes, d);
    if (!full_drive.empty()) throw EnduranceFolderError(full_drive);
  } catch (...) {
    failure = std::current_exception();
  }

  // Closing steps, however the phase ended. Files are deleted only from a
  // folder this run holds: another run's files are not ours.
  s.CompressionLevel = remembered_level;
  c.host.SetStatus("Deleting files...");
  c.host.ProcessMessages();
  const uint32_t t_del = TickCount();
  if (held.lock.held()) DeleteEnduranceFiles(c, *held.folder, max_files);
  const uint32_t ticks_delete = TickElapsedMs(t_del);
  c.host.SetStatus("Finished deleting files...");
  c.host.ProcessMessages();
  try {
    // A phase ended by an error still leaves a complete row.
    if (!files_logged) {
      const uint32_t d = TickElapsedMs(t_start);
      store::UpdateEnduranceLogFiles(c.db(), log_uid, files_written, static_cast<double>(bytes / kMiB), d, d / 1000.0);
    }
    store::UpdateEnduranceLogDeletion(c.db(), log_uid, ticks_delete,
                                      static_cast<double>(HoursBetween(t.endurance_started, WallClock::now())));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  c.host.SetStatus("");
  c.host.SetCaption(Cell::EnduranceFilesActive, "<#>");
  if (failure) std::rethrow_exception(failure);
}

std::string Endurance_RandomWrite4KB(EnduranceContext& c, int64_t log_uid) {
  RunSettings& s = c.settings;
  BenchRandom& random = ProcessRandom();
  AlignedBuffer block(kBlock4K);
  FillBlock4KFixed({block.data(), block.size()}, Level2Row::Fixed, s.CompressionLevel, random);
  const int64_t range = s.TestSizeGB * kRandomWriteRangePerGiB;
  TestFile file = OpenBenchFile(s, s.WriteTestFileName, TestOpenModes::kEnduranceRandomWrite);
  if (!file.IsOpen()) {
    // Announced, not only set as the status: a front end without a status
    // line must still say why, loop after loop.
    std::string reason = s.WriteTestFileName + ": " + file.OpenErrorText();
    c.host.ShowMessage("Error!");
    c.host.Announce(reason);
    return reason;
  }
  c.host.ProcessMessages();
  const uint32_t t0 = TickCount();
  const bool small_range = s.TestSizeGB <= 2;
  int64_t total = 0;
  uint32_t last_look_ms = 0;
  int write_error = 0;
  for (;;) {
    const int64_t offset = small_range ? random.RandomOffset32(static_cast<uint32_t>(range), kBlock4K, true)
                                       : random.RandomOffset64(range, kBlock4K);
    const int64_t written = file.WriteAt(block.data(), kBlock4K, offset);
    total += written;
    if (written != kBlock4K) {
      write_error = file.LastError() != 0 ? file.LastError() : EIO;
      break;
    }
    if (total >= kRandomWriteCapMiB * (int64_t{1} << 20)) break;
    const uint32_t now_ms = TickElapsedMs(t0);
    // A Stop ends the phase within a tenth of a second, not at its end.
    if (now_ms - last_look_ms >= kStopCheckMs) {
      last_look_ms = now_ms;
      c.host.ProcessMessages();
      if (c.host.StopRequested()) break;
    }
    if (now_ms > s.endurance_RW_duration_ms) break;
  }
  file.Flush();
  file.Close();
  const uint32_t ticks = TickElapsedMs(t0);
  const long double mib = total / kMiB;
  EnduranceTotals& t = c.totals;
  t.endurance_MBRandomWrite += mib;
  t.endurance_GB_written += mib / 1024;
  t.endurance_TB_written += mib / (1024 * 1024);
  store::UpdateEnduranceLogRandomWrite(c.db(), log_uid, static_cast<double>(mib), ticks);
  c.host.SetCaption(Cell::EnduranceMiBRandomWrites, FormatFixed(t.endurance_MBRandomWrite, 2));
  c.host.ProcessMessages();
  // What was written is counted and logged first; then the run ends.
  if (write_error == ENOSPC) throw EnduranceFolderError(FullDriveText(s, s.WriteTestFileName));
  if (write_error != 0) throw EnduranceFolderError(s.WriteTestFileName + ": " + std::strerror(write_error));
  return {};
}

bool RunEndurance(EnduranceContext& c) {
  // The run rewrites the benchmark folder's write test file: it holds that
  // folder as a benchmark does, so no other run shares the file.
  TestFileAction hold(c.settings);
  if (!hold.held()) {
    hold.ShowRefusal(c.host);
    return false;
  }
  RunSettings& s = c.settings;
  EnduranceTotals& t = c.totals;
  t.endurance_GB_written_start_session = t.endurance_GB_written;
  t.endurance_started = WallClock::now();
  t.random_write_phases_skipped = 0;
  t.random_write_skip_reason.clear();
  std::string error;
  try {
    long double added_gib = 0;
    if (s.WriteTestFileStale) {
      long double seq_write_points = 0, seq_write64_points = 0;
      TestFileContext files{s, c.host, seq_write_points, seq_write64_points, {}};
      // A file that fell short is gone again, stays stale and gets no random
      // writes: nothing is measured on a short file. What it wrote the drive
      // still wrote, and counts.
      if (CreateTestFileSeq4M(files, s.WriteTestFileName)) s.WriteTestFileStale = false;
      added_gib = files.written / kGiB;
      t.endurance_GB_written += added_gib;
      t.endurance_TB_written += added_gib / 1024;
    }
    if (c.values.endurance_running_total) {
      if (const auto newest = store::NewestEnduranceRow(c.db())) {
        t.endurance_GB_written = newest->GB_written + added_gib;
        t.endurance_TB_written = t.endurance_GB_written / 1024;
        t.endurance_Files_created = newest->FilesCreated;
        t.endurance_MBRandomWrite = newest->MB_random_writes;
        ShowRunningTotals(c);
      }
    }
    c.host.SetCaption(Cell::EnduranceStartLabel, "Test started");
    c.host.SetCaption(Cell::EnduranceStartTime, LogTimeText(t.endurance_started));
    const int64_t loops = c.values.Loops;
    for (int64_t loop_no = 1; loop_no <= loops; ++loop_no) {
      c.host.SetCaption(Cell::EnduranceLoop, "Loop " + std::to_string(loop_no) + " of " + std::to_string(loops));
      int64_t log_uid = -1;
      EnduranceTest(c, loop_no, log_uid);
      if (c.host.StopRequested()) break;
      c.host.SetStatus("Performing random writes...");
      if (std::string skipped = Endurance_RandomWrite4KB(c, log_uid); !skipped.empty()) {
        if (t.random_write_phases_skipped++ == 0) t.random_write_skip_reason = std::move(skipped);
      }
      c.host.SetStatus("");
      if (c.host.StopRequested()) break;
      // "Every n loops" left empty reads 0: then the verification never runs.
      const int64_t every = c.values.MD5_every_n_loop;
      if (c.values.MD5_perform_test && every > 0 && loop_no % every == 0) MD5Verify(c, loop_no);
      Pause(c);
      if (c.host.StopRequested()) break;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  t.endurance_ended = WallClock::now();
  try {
    store::AppendEnduranceRunRow(c.db(), {static_cast<double>(t.endurance_GB_written),
                                        static_cast<double>(t.endurance_MBRandomWrite), t.endurance_Files_created});
  } catch (const std::exception& e) {
    if (error.empty()) error = e.what();
  }
  c.host.SetCaption(Cell::EnduranceEndLabel, "Test ended ");
  c.host.SetCaption(Cell::EnduranceEndTime, LogTimeText(t.endurance_ended));
  if (!error.empty()) c.host.ShowError(error);
  return error.empty();
}

void ShowRunningTotals(EnduranceContext& c) {
  const EnduranceTotals& t = c.totals;
  c.host.SetCaption(Cell::EnduranceGiBWritten, FormatFixed(t.endurance_GB_written, 2));
  c.host.SetCaption(Cell::EnduranceTiBWritten, FormatFixed(t.endurance_TB_written, 4));
  c.host.SetCaption(Cell::EnduranceFilesCreated, FormatFixed(t.endurance_Files_created, 0));
  c.host.SetCaption(Cell::EnduranceMiBRandomWrites, FormatFixed(t.endurance_MBRandomWrite, 2));
}

bool LoadRunningTotals(EnduranceContext& c) {
  const auto newest = store::NewestEnduranceRow(c.db());
  if (!newest) return false;
  EnduranceTotals& t = c.totals;
  t.endurance_GB_written = newest->GB_written;
  t.endurance_TB_written = newest->GB_written / 1024;
  t.endurance_Files_created = newest->FilesCreated;
  t.endurance_MBRandomWrite = newest->MB_random_writes;
  ShowRunningTotals(c);
  return true;
}

bool AccumulateRunningTotals(EnduranceContext& c) {
  if (!store::NewestEnduranceRow(c.db())) return false;
  store::AccumulateEnduranceFromLog(c.db());
  c.host.ShowMessage("Restart the application in order to apply the new accumulated values!");
  return true;
}

void EnterGiBWritten(EnduranceContext& c, long double gib) {
  c.totals.endurance_GB_written = gib;
  c.totals.endurance_TB_written = gib / 1024;
  c.host.SetCaption(Cell::EnduranceGiBWritten, FormatFixed(gib, 2));
  c.host.SetCaption(Cell::EnduranceTiBWritten, FormatFixed(gib / 1024, 4));
}

}  // namespace zv::endurance
