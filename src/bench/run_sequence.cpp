// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/run_sequence.h"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <utility>

#include "bench/catalog.h"
#include "bench/result_cells.h"
#include "core/action_guard.h"
#include "core/test_file_action.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/volumes.h"
#include "store/note_statements.h"
#include "store/run_identity_statements.h"
#include "sysinfo/drive_description.h"
#include "sysinfo/run_identity.h"
#include "workbench/workbench.h"

namespace zv::bench {

namespace {

store::ResultExtraRow ExtraOf(const TestResult& result) {
  store::ResultExtraRow extra;
  extra.TEST_ID = result.id;
  if (result.latency && result.latency->p50 > 0) {
    const auto ms = [](int64_t ns) { return static_cast<double>(ns) / 1e6; };
    extra.RespTime_p50_ms = ms(result.latency->p50);
    extra.RespTime_p90_ms = ms(result.latency->p90);
    extra.RespTime_p99_ms = ms(result.latency->p99);
    extra.RespTime_p99_9_ms = ms(result.latency->p99_9);
    extra.RespTime_p99_99_ms = ms(result.latency->p99_99);
  }
  return extra;
}

}  // namespace

void BenchContext::Record(const TestResult& result) {
  const store::HistoryRecorder history = History();
  const int64_t data_uid = history.Append(result.row);
  const TestResult& kept = Keep(result);
  if (!history.Recording()) return;
  store::InsertResultExtra(*history_db, data_uid, Current_Bench_UID, ExtraOf(kept));
  for (const plausibility::Note& note : kept.notes)
    store::InsertBenchmarkNote(*history_db, Current_Bench_UID, {note.test, note.code, note.text});
}

const plausibility::DriveFacts& BenchContext::Facts() {
  if (!drive_facts) drive_facts = plausibility::ReadDriveFacts(BenchFolder(settings));
  return *drive_facts;
}

void BenchContext::ReadTemperature(bool test_starts) {
  if (test_starts) hottest.reset();
  hottest = Hotter(hottest, ReadDriveTemperature(Facts().temperature_sensor));
}

const TestResult& BenchContext::Keep(TestResult result) {
  ReadTemperature(false);  // the test's end
  result.notes = plausibility::Judge(Facts(), {result.row.Description, result.row.MBs, settings.CompressionLevel,
                                                    result.course, hottest});
  if (result.test != nullptr && !result.notes.empty()) {
    std::vector<std::string> texts;
    for (const plausibility::Note& note : result.notes) texts.push_back(note.text);
    host.TestNoted(result.test->id, texts);
  }
  if (result.id.empty() && result.test != nullptr) result.id = result.test->id;
  results.push_back(std::move(result));
  return results.back();
}

void BenchContext::Fail(const BenchTest& test, std::string reason) {
  TestResult result;
  result.test = &test;
  result.id = test.id;
  result.row.Description = test.description;
  result.failure = reason.empty() ? "Failed" : std::move(reason);
  results.push_back(std::move(result));
  ++failures;
}

namespace {

bool RunAnnounced(BenchContext& context, const BenchTest& test) {
  return context.Announced(test, [&] { return test.run(context, test); });
}

// The read test file made for a sequence: the write column's "Seq 4MB".
bool CreateReadTestFile(BenchContext& context, TestFileContext& files) {
  const BenchTest& seq_write = TestFileCreation();
  const bool created =
      context.Announced(seq_write, [&] { return CreateTestFileSeq4M(files, context.settings.ReadTestFileName); });
  if (!created) context.Fail(seq_write, files.failure);
  return created;
}

void PumpMessages(Host& host, int times) {
  for (int i = 0; i < times; ++i) host.ProcessMessages();
}

// A partial score's figure goes to the tooltip only: the label says
// "incomplete". A total without both scores keeps what it shows.
void ShowScore(Host& host, const BenchScores& scores, Cell cell, ScorePart part) {
  const ScoreCaption shown = ScoreCaptionOf(scores, part);
  if (part == ScorePart::Total && shown.caption == kNoScore) return;
  host.SetCaption(cell, shown.caption);
  host.SetHint(cell, shown.partial_figure.empty() ? "" : "Built from part of the tests: " + shown.partial_figure);
}

void ShowTotalIfBothScores(BenchContext& context) {
  ShowScore(context.host, context.scores, Cell::TotalScore, ScorePart::Total);
}

enum class FirstStep { LikeTheRest, NeededByTheRest };

// Runs the tests in order, a failed one included (unless it is a first
// test the rest need), until a stop is requested; `between` runs after every
// test but the last. True when every test measured what it defines.
bool RunSteps(BenchContext& context, std::span<const BenchTest> tests, void (*between)(BenchContext&),
              FirstStep first = FirstStep::LikeTheRest) {
  size_t measured = 0;
  for (size_t i = 0; i < tests.size(); ++i) {
    if (context.host.StopRequested()) return false;
    const bool done = RunAnnounced(context, tests[i]);
    measured += done;
    if (i == 0 && !done && first == FirstStep::NeededByTheRest) return false;
    if (i + 1 < tests.size()) between(context);
  }
  return measured == tests.size();
}

// An error that ended a test or a sequence: shown once, counted as a failure.
void ReportError(BenchContext& context, const std::exception& error) {
  context.host.ShowError(error.what());
  ++context.failures;
}

bool Succeeded(const BenchContext& context, int failures_before) {
  return context.failures == failures_before && !context.host.StopRequested();
}

void PerformReadSequence(BenchContext& context) {
  RunSettings& settings = context.settings;
  Host& host = context.host;
  host.SetStatus("Preparing read tests");
  host.ProcessMessages();
  ZeroReadScores(context.scores);
  auto finish = [&] {
    context.read_workbench.ClearLog();
    ShowReadScore(context);
    host.SetStatus("");
  };
  try {
    if (TestFileMustBeCreated(settings, Direction::Read)) {
      TestFileContext files = context.TestFiles(kReadFileResultId);
      if (!CreateReadTestFile(context, files)) {
        // The read tests would measure a file that isn't there.
        finish();
        return;
      }
      if (settings.ReadTestFileStale) {
        host.SetStatus("Starting read test...");
        host.ProcessMessages();
        SleepMs(context.pauses.after_fresh_read_file);
      }
      settings.ReadTestFileStale = false;
    }
    host.SetStatus("Performing read tests");
    PumpMessages(host, 100);
    context.scores.read_partial = !RunSteps(context, SectionTests(Section::Read), [](BenchContext& c) {
      c.host.ProcessMessages();
      SleepMs(c.pauses.between_read_tests);
      PumpMessages(c.host, 100);
    });
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void PerformWriteSequence(BenchContext& context) {
  Host& host = context.host;
  host.SetStatus("Performing write tests");
  host.ProcessMessages();
  ZeroWriteScores(context.scores);
  auto finish = [&] {
    context.write_workbench.ClearLog();
    ShowWriteScore(context);
    host.SetStatus("");
  };
  try {
    // The random writes need the file the sequential write makes.
    context.scores.write_partial = !RunSteps(
        context, SectionTests(Section::Write),
        [](BenchContext& c) {
          c.host.ProcessMessages();
          SleepMs(c.pauses.between_write_tests);
        },
        FirstStep::NeededByTheRest);
    host.ProcessMessages();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

store::BenchmarkRow HistoryRowFor(const RunSettings& settings, const RunDescription& description,
                                  const DriveSpaceMiB& space) {
  store::BenchmarkRow row;
  row.COMPRESSION = settings.CompressionLevel;
  row.TESTSIZE_GB = settings.TestSizeGB;
  row.DRIVE = settings.DriveModel;
  row.FW = settings.DriveFirmware;
  row.MB = settings.BoardProduct;
  row.CPU = description.processor;
  row.BENCHTYPE = "NORMAL";
  // Whole MiB, as the drive-space query gives them.
  row.CAPACITY_GB = static_cast<double>(space.total);
  row.GB_FREE_GB = static_cast<double>(space.free);
  row.DRIVER = settings.StorageDriver;
  row.VOLUME = settings.TestDrive;
  row.NOTES = description.notes;
  return row;
}

// An action whose hold is taken: an error it raises is reported and ends it.
// True when nothing failed and no stop was asked for.
template <typename Action>
bool RunHeld(BenchContext& context, Action&& action) {
  const int failures_before = context.failures;
  try {
    action(failures_before);
  } catch (const std::exception& error) {
    ReportError(context, error);
  }
  return Succeeded(context, failures_before);
}

// One user action. It holds the test files (this process's one action
// slot, the benchmark folder as ours, the folder's lock) or is refused at
// once, and names the folder it writes in.
template <typename Action>
bool RunGuarded(BenchContext& context, Action&& action) {
  TestFileAction hold(context.settings);
  if (!hold.held()) {
    hold.ShowRefusal(context.host);
    return false;
  }
  hold.Announce(context.host);
  return RunHeld(context, std::forward<Action>(action));
}

// A whole-disk test holds only this process's action slot: it makes and
// locks nothing on the drive under test.
template <typename Action>
bool RunDeviceOnly(BenchContext& context, Action&& action) {
  ActionGuard slot(context.settings);
  if (!slot.acquired()) {
    context.host.ShowMessage(kActionBusyMessage);
    return false;
  }
  return RunHeld(context, std::forward<Action>(action));
}

// Files of ours that an earlier process left behind (it was killed, or the
// machine went down) would count as space in use; the read file is about to
// be made anew and the write file always is. Only our two names are touched,
// and only while we hold the folder.
void DeleteLeftoverTestFiles(const RunSettings& settings) {
  DeleteBenchFile(settings, settings.ReadTestFileName);
  DeleteBenchFile(settings, settings.WriteTestFileName);
}

void PerformFullRun(BenchContext& context, const RunDescription& description, int failures_before) {
  RunSettings& settings = context.settings;
  Host& host = context.host;

  // Room for what the run writes, as this user may write it (root's
  // reserve is not the user's): the write test file, always made anew (its
  // old copy goes first), and the read test file when it must be made.
  const bool make_read_file = TestFileMustBeCreated(settings, Direction::Read);
  if (make_read_file) DeleteLeftoverTestFiles(settings);
  const int64_t file_bytes = settings.TestSizeGB * (int64_t{1} << 30);
  const int64_t replaced_bytes = std::max<int64_t>(BenchFileSize(settings, settings.WriteTestFileName), 0);
  const int64_t needed_bytes = file_bytes * (make_read_file ? 2 : 1) - replaced_bytes;
  const VolumeSpace space = QueryVolumeSpace(settings.TestRoot);
  if (!space.ok || space.available_bytes < needed_bytes) {
    host.ShowMessage("You need to free some space on the drive!");
    ++context.failures;
    return;
  }
  if (context.history_db == nullptr) {
    host.ShowError("The database is not available: the run cannot be stored.");
    ++context.failures;
    return;
  }
  host.ProcessMessages();
  host.SetFill(Cell::TotalScore, kColorRed);
  // Every score of the row comes from this run: until its part ends, a
  // label shows no figure of an earlier run beside the new ones.
  context.scores = BenchScores{};
  for (const Cell cell : {Cell::ReadScore, Cell::WriteScore, Cell::TotalScore}) {
    host.SetCaption(cell, kNoScore);
    host.SetHint(cell, "");
  }

  try {
    const DriveSpaceMiB space = DriveInfo(settings.TestDrive);
    context.identity = GatherRunIdentity(settings, "benchmark", "threads");
    SQLite::Transaction opening(*context.history_db);
    context.Current_Bench_UID = store::InsertBenchmark(*context.history_db, HistoryRowFor(settings, description, space));
    store::InsertRunIdentity(*context.history_db, context.Current_Bench_UID, *context.identity);
    opening.commit();
    context.stored_uid = context.Current_Bench_UID;
  } catch (const std::exception& error) {
    host.SetFill(Cell::TotalScore, kTotalScoreFill);
    ReportError(context, error);
    return;
  }

  // A part the run never reached is as partial as one it cut short.
  bool began_read = false;
  bool began_write = false;
  try {
    bool have_read_file = !TestFileMustBeCreated(settings, Direction::Read);
    if (!have_read_file) {
      TestFileContext files = context.TestFiles(kReadFileResultId);
      // A file left short (a full disk, a drive too slow for the time
      // limit) would make every read test count its missing part as
      // reads of nothing: the run goes on only with a complete file.
      have_read_file = CreateReadTestFile(context, files);
      if (have_read_file) settings.ReadTestFileStale = false;
    }
    if (!have_read_file) {
      if (!host.StopRequested()) host.ShowError("Test file was not created!");
    } else {
      began_read = true;
      PerformReadSequence(context);
      if (!host.StopRequested()) {
        began_write = true;
        PerformWriteSequence(context);
      }
    }
  } catch (const std::exception& error) {
    ReportError(context, error);
  }

  // A part a stop or a failure cut short, or never began, says so, and
  // stores no score: a sum of the tests that ran is no score of the drive.
  if (!began_read) context.scores.read_partial = true;
  if (!began_write) context.scores.write_partial = true;
  const auto stored_score = [](long double score, bool partial) {
    return partial ? std::nullopt : std::optional<double>(static_cast<double>(score));
  };
  const std::optional<double> read = stored_score(context.scores.TotPointsRead, context.scores.read_partial);
  const std::optional<double> write = stored_score(context.scores.TotPointsWrite, context.scores.write_partial);
  context.identity->ENDED_UTC = UtcNow();
  try {
    SQLite::Transaction closing(*context.history_db);
    store::CloseBenchmark(*context.history_db, context.Current_Bench_UID, read, write,
                          read && write ? std::optional<double>(*read + *write) : std::nullopt,
                          Succeeded(context, failures_before));
    store::CloseRunIdentity(*context.history_db, context.Current_Bench_UID, *context.identity->ENDED_UTC);
    closing.commit();
  } catch (const std::exception& error) {
    ReportError(context, error);
  }
  context.Current_Bench_UID = -1;
  ShowScore(host, context.scores, Cell::ReadScore, ScorePart::Read);
  ShowScore(host, context.scores, Cell::WriteScore, ScorePart::Write);
  ShowTotalIfBothScores(context);
  host.SetFill(Cell::TotalScore, kTotalScoreFill);
  if (settings.recreate_files_each_benchmark) {
    settings.ReadTestFileStale = true;
    settings.WriteTestFileStale = true;
    DeleteBenchFile(settings, settings.ReadTestFileName);
    DeleteBenchFile(settings, settings.WriteTestFileName);
  }
}

}  // namespace

bool RunTest(BenchContext& context, const BenchTest& test) {
  const auto run = [&](int) { RunAnnounced(context, test); };
  return test.whole_disk ? RunDeviceOnly(context, run) : RunGuarded(context, run);
}

bool RunReadSequence(BenchContext& context) {
  return RunGuarded(context, [&](int) { PerformReadSequence(context); });
}

bool RunWriteSequence(BenchContext& context) {
  return RunGuarded(context, [&](int) { PerformWriteSequence(context); });
}

bool RunFullBenchmark(BenchContext& context, const RunDescription& description) {
  return RunGuarded(context, [&](int failures_before) { PerformFullRun(context, description, failures_before); });
}

bool EnsureWorkbenchFiles(BenchContext& context, bool read_file, bool write_file) {
  return RunGuarded(context, [&](int) {
    if (read_file) EnsureTestFileFor(context, Direction::Read);
    if (write_file) EnsureTestFileFor(context, Direction::Write);
  });
}

void ShowReadScore(BenchContext& context) {
  context.scores.TotPointsRead = WeightedReadScore(context.scores);
  ShowScore(context.host, context.scores, Cell::ReadScore, ScorePart::Read);
  ShowTotalIfBothScores(context);
}

void ShowWriteScore(BenchContext& context) {
  context.scores.TotPointsWrite = WeightedWriteScore(context.scores);
  ShowScore(context.host, context.scores, Cell::WriteScore, ScorePart::Write);
  ShowTotalIfBothScores(context);
}

}  // namespace zv::bench
