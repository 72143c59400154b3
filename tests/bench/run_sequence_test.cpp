// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/run_sequence.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "bench/bench_fixture.h"
#include "core/text_format.h"
#include "core/run_settings.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "platform/volumes.h"
#include "store/database.h"
#include "store/history_statements.h"
#include "store/run_identity_statements.h"
#include "support/scratch_mount.h"
#include "workbench/workbench.h"

namespace zv::bench {
namespace {

class RunSequenceTest : public testing::BenchFixture {
 protected:
  RunSequenceTest() {
    std::filesystem::create_directories(data.path());
    database = store::Database::Open(host, data.path());
    if (!database || !database->CreateDataFiles(host)) throw std::runtime_error("no database");
    settings.recreate_files_each_benchmark = true;
    settings.DriveModel = "Test Drive 1TB";
    settings.DriveFirmware = "FW01";
    settings.StorageDriver = "nvme";
    settings.BoardProduct = "Board";
  }
  ~RunSequenceTest() override { InjectFreeSpace("", -1); }

  BenchContext Context() { return BenchFixture::Context(&database->Sql()); }
  std::vector<store::StoredBenchmark> Stored() { return store::ListBenchmarks(database->Sql()); }
  static std::vector<std::string> Descriptions(const store::StoredBenchmark& run) {
    std::vector<std::string> out;
    for (const auto& d : run.details) out.push_back(d.Description);
    return out;
  }

  testing::TempDir data{"zv-bench-data"};
  std::unique_ptr<store::Database> database;
  const RunDescription description{"Test CPU @ 3.0GHz", "Drives : \nNotes : it's a \"test\"; DROP TABLE x"};
};

const std::vector<std::string> kRowsAfterReadFileCreation{
    "Full, 4MB Seq write",       "Full, 4MB Seq read",         "Full, 4KB random",
    "Full, 4KB random QD4",      "Full, 4KB random QD16",      "Full, 32KB random read",
    "Full, 128KB random read",   "Full, 4MB Seq write",        "Full, 4KB random write",
    "Full, 4KB random write QD4", "Full, 4KB random write QD16"};

// A front end that shows no cells follows a run by these events: each test
// of the catalog as it starts and ends, the test file's creation among them
// as the write column's "Seq 4MB", also inside the test that needed it.
TEST_F(RunSequenceTest, EveryTestIsAnnouncedAsItStartsAndEnds) {
  BenchContext context = Context();
  ASSERT_TRUE(RunTest(context, TestById("4k")));
  EXPECT_EQ(host.TestEvents(), (std::vector<std::string>{"started 4k", "started seq-write",
                                                          "finished seq-write measured", "finished 4k measured"}));
  host.calls.clear();
  settings.ReadTestFileStale = true;
  ASSERT_TRUE(RunReadSequence(context));
  std::vector<std::string> expected{"started seq-write", "finished seq-write measured"};
  for (const BenchTest& test : SectionTests(Section::Read)) {
    expected.push_back("started " + std::string(test.id));
    expected.push_back("finished " + std::string(test.id) + " measured");
  }
  EXPECT_EQ(host.TestEvents(), expected);
}

// A window marks a test's row by its notes: they are told while the test
// runs, after its start and before its end, the nested creation of the
// test file with its own. A tmpfs gives every result the RAM-backed note.
TEST_F(RunSequenceTest, ANotedTestIsToldItsNotesBeforeItEnds) {
  BenchContext context = Context();
  ASSERT_TRUE(RunTest(context, TestById("4k")));
  std::vector<std::string> events;
  for (const testing::RecordingHost::Call& call : host.calls)
    if (call.kind == "started" || call.kind == "finished" || call.kind == "noted")
      // The first note only: a loaded machine may add a falling rate.
      events.push_back(call.kind + " " + call.target +
                       (call.kind == "noted" ? ": " + call.text.substr(0, call.text.find('\n')) : ""));
  const std::string ram = "figures are memory speed, not a drive's";
  EXPECT_EQ(events, (std::vector<std::string>{"started 4k", "started seq-write", "noted seq-write: " + ram,
                                              "finished seq-write", "noted 4k: " + ram, "finished 4k"}));
}

TEST_F(RunSequenceTest, FullRunStoresOneRowWithItsTestsAndTheWeightedTotal) {
  BenchContext context = Context();
  ASSERT_TRUE(RunFullBenchmark(context, description));

  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  const store::StoredBenchmark& run = runs[0];
  EXPECT_EQ(Descriptions(run), kRowsAfterReadFileCreation);
  EXPECT_EQ(run.row.DRIVE, "Test Drive 1TB");
  EXPECT_EQ(run.row.FW, "FW01");
  EXPECT_EQ(run.row.CPU, "Test CPU @ 3.0GHz");
  EXPECT_EQ(run.row.BENCHTYPE, "NORMAL");
  EXPECT_EQ(run.row.NOTES, description.notes);
  EXPECT_EQ(run.row.TESTSIZE_GB, 1);
  EXPECT_FALSE(run.TS.empty());
  // The mount point names a drive that has no model (tmpfs) in the charts.
  SQLite::Statement volume(database->Sql(), "SELECT VOLUME FROM MyBenchmarks");
  ASSERT_TRUE(volume.executeStep());
  EXPECT_EQ(volume.getColumn(0).getString(), settings.TestDrive);

  // The weights against the stored MB/s; the write side takes the second
  // "Full, 4MB Seq write" row, the creation of the write test file.
  const std::map<std::string, double> weights{
      {"Full, 4KB random", 4.5},          {"Full, 4KB random QD4", 2.75},       {"Full, 4KB random QD16", 1.75},
      {"Full, 32KB random read", 1},      {"Full, 128KB random read", 1.5},     {"Full, 4MB Seq read", 1},
      {"Full, 4KB random write", 4},      {"Full, 4KB random write QD4", 3},    {"Full, 4KB random write QD16", 3}};
  double read = 0, write = 0;
  for (const store::BenchmarkDetailRow& d : run.details) {
    if (d.ReadWriteMix == "Read") read += weights.at(d.Description) * d.MBs;
    else if (d.Description != "Full, 4MB Seq write") write += weights.at(d.Description) * d.MBs;
  }
  write += run.details[7].MBs;
  ASSERT_TRUE(run.READ_PTS && run.WRITE_PTS && run.TOTAL_PTS);
  EXPECT_NEAR(*run.READ_PTS, read, 1e-6 * read);
  EXPECT_NEAR(*run.WRITE_PTS, write, 1e-6 * write);
  EXPECT_NEAR(*run.TOTAL_PTS, read + write, 1e-6 * (read + write));

  EXPECT_TRUE(run.Completed);
  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(FileExists(settings.ReadTestFileName));
  EXPECT_FALSE(FileExists(settings.WriteTestFileName));
  EXPECT_TRUE(settings.ReadTestFileStale && settings.WriteTestFileStale);
  EXPECT_EQ(host.Caption("AdvSmoothLabel69"), FormatFixed(scores.TotPointsRead + scores.TotPointsWrite, 2));
  EXPECT_EQ(host.Fill("AdvSmoothLabel69"), kTotalScoreFill);

  // The labels drop an earlier run's figures as the run begins, and each
  // shows this run's score once its part has ended: the total never sums
  // the new read score with an old write score.
  std::map<std::string, std::vector<std::string>> shown;
  for (const testing::RecordingHost::Call& call : host.calls)
    if (call.kind == "caption" && call.target.starts_with("AdvSmoothLabel")) shown[call.target].push_back(call.text);
  const std::string read_score = FormatFixed(scores.TotPointsRead, 2);
  const std::string write_score = FormatFixed(scores.TotPointsWrite, 2);
  const std::string total_score = FormatFixed(scores.TotPointsRead + scores.TotPointsWrite, 2);
  EXPECT_EQ(shown["AdvSmoothLabel32"], (std::vector<std::string>{"SCORE", read_score, read_score}));
  EXPECT_EQ(shown["AdvSmoothLabel68"], (std::vector<std::string>{"SCORE", write_score, write_score}));
  EXPECT_EQ(shown["AdvSmoothLabel69"], (std::vector<std::string>{"SCORE", total_score, total_score}));
  for (const Cell cell : {Cell::ReadScore, Cell::WriteScore, Cell::TotalScore})
    EXPECT_EQ(host.Hint(cell), "") << ControlName(cell);

  // What measured, stored beside the row, closed with the run's end.
  const std::optional<store::RunIdentityRow> identity = store::FindRunIdentity(database->Sql(), run.UID);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(context.stored_uid, run.UID);
  EXPECT_EQ(identity->KIND, "benchmark");
  EXPECT_EQ(identity->ENGINE, "threads");
  EXPECT_GE(identity->ENGINE_VERSION, 2);
  EXPECT_FALSE(identity->MOUNT_POINT.empty());
  EXPECT_FALSE(identity->DRIVE_NAME.empty());
  ASSERT_TRUE(identity->ENDED_UTC.has_value());
  EXPECT_LE(identity->STARTED_UTC, *identity->ENDED_UTC);
  EXPECT_EQ(identity->STARTED_UTC.back(), 'Z');
  // Each result keeps its catalog id; the threaded ones their percentiles.
  SQLite::Statement extras(database->Sql(),
                           "SELECT D.Description, E.TEST_ID, E.RespTime_p50_ms, E.RespTime_p99_ms FROM MyBenchmarksData D "
                           "JOIN MyBenchmarksDataExtra E ON E.FK_DATA_UID = D.UID AND E.FK_UID = D.FK_UID ORDER BY D.UID");
  std::vector<std::string> ids;
  while (extras.executeStep()) {
    ids.push_back(extras.getColumn(1).getString());
    const bool threaded = extras.getColumn(0).getString().find("4KB random") != std::string::npos;
    EXPECT_EQ(!extras.getColumn(2).isNull(), threaded) << ids.back();
    if (threaded) {
      EXPECT_LE(extras.getColumn(2).getDouble(), extras.getColumn(3).getDouble()) << ids.back();
    }
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"seq-write-read-file", "seq-read", "4k", "4k-qd4", "4k-qd16", "32k", "128k",
                                           "seq-write", "4k-write", "4k-qd4-write", "4k-qd16-write"}));
}

TEST_F(RunSequenceTest, KeptFilesAreReusedForReadingButTheWriteFileIsAlwaysRecreated) {
  settings.recreate_files_each_benchmark = false;
  BenchContext first = Context();
  ASSERT_TRUE(RunFullBenchmark(first, description));
  BenchContext second = Context();
  ASSERT_TRUE(RunFullBenchmark(second, description));

  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(Descriptions(runs[0]), kRowsAfterReadFileCreation);
  const std::vector<std::string> reused(kRowsAfterReadFileCreation.begin() + 1, kRowsAfterReadFileCreation.end());
  EXPECT_EQ(Descriptions(runs[1]), reused);
  EXPECT_TRUE(FileExists(settings.ReadTestFileName));
}

// The run needs room for what it writes: the write test file, and the read
// test file too when that must be made. A refusal stores nothing.
TEST_F(RunSequenceTest, TooLittleFreeSpaceForWhatTheRunWritesRefusesIt) {
  const struct {
    const char* what;
    int64_t available;
    bool current_read_file;
    bool runs;
  } cases[] = {
      {"half the read file", 512LL << 20, false, false},
      {"one file of the two", 1536LL << 20, false, false},
      {"the write file beside a current read file", 1536LL << 20, true, true},
      {"less than the write file", 512LL << 20, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(settings.ReadTestFileName);
    std::filesystem::remove(settings.WriteTestFileName);
    if (c.current_read_file) MakeReadFile(settings.ReadTestFileName, 1LL << 30);
    settings.ReadTestFileStale = !c.current_read_file;
    InjectFreeSpace(MountPointOf(dir.path()), c.available);
    host.calls.clear();
    const size_t stored_before = Stored().size();
    BenchContext context = Context();
    EXPECT_EQ(RunFullBenchmark(context, description), c.runs);
    InjectFreeSpace("", -1);
    EXPECT_EQ(Stored().size(), stored_before + (c.runs ? 1 : 0));
    if (!c.runs) {
      EXPECT_EQ(host.Messages(), std::vector<std::string>{"You need to free some space on the drive!"});
      EXPECT_FALSE(FileExists(settings.WriteTestFileName));
    }
  }
}

TEST_F(RunSequenceTest, ReadFileThatCannotBeMadeClosesTheRowIncomplete) {
  scores._4K_Points = 10;  // from an earlier run, maybe of another drive
  std::filesystem::create_directories(settings.ReadTestFileName);  // a folder where the file goes
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  EXPECT_EQ(host.Errors(), std::vector<std::string>{"Test file was not created!"});
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].details.empty());
  EXPECT_FALSE(runs[0].READ_PTS || runs[0].WRITE_PTS || runs[0].TOTAL_PTS) << "nothing was measured";
  EXPECT_FALSE(runs[0].Completed);
  EXPECT_EQ(scores._4K_Points, 0) << "the run starts its scores from nothing";
  ASSERT_EQ(context.results.size(), 1u);
  EXPECT_EQ(context.results[0].row.Description, "Full, 4MB Seq write");
  EXPECT_EQ(context.results[0].failure, settings.ReadTestFileName + ": Is a directory");
  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(settings.ActionRunning);
}

TEST_F(RunSequenceTest, AnErrorInsideTheRunStillClosesTheRowAndFreesTheBenchmark) {
  // The first detail row can't be stored: the run raises inside.
  database->Sql().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON MyBenchmarksData BEGIN SELECT RAISE(ABORT, 'no room for the row'); END");
  std::ofstream(dir.File("plain-file")) << "not ours";
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0], "no room for the row");
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].READ_PTS || runs[0].TOTAL_PTS);
  EXPECT_FALSE(runs[0].Completed);
  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(settings.ActionRunning);
  EXPECT_TRUE(FileExists(dir.File("plain-file")));  // not ours: left alone
}

// No other process may be using the benchmark folder, and it must be there
// to be had: otherwise the action is refused at once, naming the folder, and
// nothing is stored. (Something else at the folder's name is passed over for
// a folder of our own beside it: see the folder handle's own tests.)
TEST_F(RunSequenceTest, AFolderInUseOrOutOfReachRefusesEveryAction) {
  const std::string bench = BenchFolder(settings);
  const std::string root = settings.TestRoot;
  struct Case {
    const char* name;
    std::string root;
    std::string error;
  } cases[] = {
      {"another process runs", root, "Another run is using " + bench},
      {"the drive's folder is gone", root + "/gone", "Can't open the folder " + root + "/gone: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto other = OwnedFolder::OpenOrCreate(root, kBenchFolderName);
    ASSERT_TRUE(other->ok());
    FolderLock other_process = other->TryLock();
    ASSERT_TRUE(other_process.held());
    if (c.root != root) other_process = FolderLock{};
    SetTestFolder(settings, c.root);
    for (bool (*action)(BenchContext&) : {+[](BenchContext& b) { return RunFullBenchmark(b, {}); },
                                          +[](BenchContext& b) { return RunReadSequence(b); },
                                          +[](BenchContext& b) { return RunTest(b, TestById("4k-write")); },
                                          +[](BenchContext& b) { return EnsureWorkbenchFiles(b, true, true); }}) {
      host.calls.clear();
      BenchContext context = Context();
      EXPECT_FALSE(action(context));
      EXPECT_EQ(host.Errors(), std::vector<std::string>{c.error});
      EXPECT_TRUE(context.results.empty());
    }
    EXPECT_TRUE(Stored().empty());
    EXPECT_FALSE(settings.ActionRunning);
  }
  SetTestFolder(settings, root);
}

// A host on which a click arrives while the first action pumps messages.
class ReentrantHost : public testing::RecordingHost {
 public:
  std::function<void()> on_first_pump;
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    if (on_first_pump) std::exchange(on_first_pump, nullptr)();
  }
};

TEST_F(RunSequenceTest, NothingElseStartsWhileATestRuns) {
  MakeReadFile(settings.ReadTestFileName, 1LL << 30);
  settings.ReadTestFileStale = false;
  ReentrantHost clicking;
  BenchContext context{settings, clicking, scores, &database->Sql(), Current_Bench_UID, *read_workbench,
                       *write_workbench};
  context.pauses = {0, 0, 0};
  bool second_started = true;
  clicking.on_first_pump = [&] { second_started = RunFullBenchmark(context, description); };
  EXPECT_TRUE(RunTest(context, TestById("seq-read")));
  EXPECT_FALSE(second_started);
  EXPECT_EQ(clicking.Messages(), std::vector<std::string>{"A test is running"});
  EXPECT_TRUE(Stored().empty());
  EXPECT_FALSE(settings.ActionRunning);
}

TEST_F(RunSequenceTest, NoTestStartsWhileAWorkbenchWindowRuns) {
  MakeReadFile(settings.ReadTestFileName, 1LL << 30);
  settings.ReadTestFileStale = false;
  settings.def_bench_RR_ms = 3'600'000;
  workbench::Workbench window(workbench::WorkbenchKind::Read, settings);
  ASSERT_TRUE(window.Start(settings));  // "Start" pressed in the window
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  EXPECT_FALSE(RunTest(context, TestById("seq-write")));
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"A test is running", "A test is running"}));
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(FileExists(settings.ReadTestFileName));
  EXPECT_FALSE(FileExists(settings.WriteTestFileName)) << "nothing was written beside the window's run";
}

TEST_F(RunSequenceTest, StopEndsTheRunBetweenTestsAndClosesTheRowIncomplete) {
  host.stop_after_pumps = 400;  // during the read tests
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LT(runs[0].details.size(), kRowsAfterReadFileCreation.size());
  // Neither side ran all its tests: no score sums what it measured.
  EXPECT_FALSE(runs[0].READ_PTS || runs[0].WRITE_PTS || runs[0].TOTAL_PTS);
  EXPECT_FALSE(runs[0].Completed);
  const std::optional<store::RunIdentityRow> identity = store::FindRunIdentity(database->Sql(), runs[0].UID);
  ASSERT_TRUE(identity.has_value());
  EXPECT_TRUE(identity->ENDED_UTC.has_value()) << "a stopped run ends too";
  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(FileExists(settings.ReadTestFileName));
  // No label shows a figure of part of the tests as a score; the read
  // side's partial figure is kept for its tooltip.
  for (const Cell cell : {Cell::ReadScore, Cell::WriteScore, Cell::TotalScore})
    EXPECT_EQ(host.Caption(cell), "incomplete") << ControlName(cell);
  EXPECT_EQ(host.Hint(Cell::ReadScore), "Built from part of the tests: " + FormatFixed(scores.TotPointsRead, 2));
}

// A write sequence whose file step fails: the random writes never run on a
// missing file, the row is incomplete, and its write score holds no figure
// of an earlier run.
TEST_F(RunSequenceTest, AFailedWriteFileEndsTheWriteSideAndTheRunIsIncomplete) {
  scores._4K_Write_Points = 999;  // an earlier run's, maybe of another drive
  InjectWriteFailureAfter("Bench_test.fileW.tst", 40LL << 20);
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  InjectWriteFailureAfter("", -1);
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string> read_side(kRowsAfterReadFileCreation.begin(), kRowsAfterReadFileCreation.begin() + 7);
  EXPECT_EQ(Descriptions(runs[0]), read_side);
  EXPECT_FALSE(runs[0].Completed);
  EXPECT_FALSE(runs[0].WRITE_PTS || runs[0].TOTAL_PTS);
  EXPECT_TRUE(runs[0].READ_PTS.has_value());
  // The read side measured every test: its score stands.
  EXPECT_EQ(host.Caption(Cell::ReadScore), FormatFixed(scores.TotPointsRead, 2));
  EXPECT_EQ(host.Caption(Cell::WriteScore), "incomplete");
  EXPECT_EQ(host.Caption(Cell::TotalScore), "incomplete");
  ASSERT_FALSE(context.results.empty());
  EXPECT_EQ(context.results.back().row.Description, "Full, 4MB Seq write");
  EXPECT_TRUE(context.results.back().failure.starts_with("Error writing testfile! ")) << context.results.back().failure;
}

// The next start after a killed run finds our own two files in the folder.
// They are deleted before the free-space rule, so on a drive with room for
// one set of test files the run goes ahead; nothing else there is touched.
TEST_F(RunSequenceTest, LeftoversOfAKilledRunDoNotCountAsSpaceInUse) {
  testing::ScratchMount drive = testing::ScratchMount::Tmpfs((2LL << 30) + (256LL << 20));
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  SetTestFolder(settings, drive.path());
  const std::string bench = BenchFolder(settings);
  std::filesystem::create_directory(bench);
  for (const std::string& leftover : {settings.ReadTestFileName, settings.WriteTestFileName}) {
    TestFile file = OpenTestFile(leftover, TestOpenModes::CreateTestFile(kRandomIoFlags));
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Allocate(1LL << 30));
  }
  std::ofstream(bench + "/notes.txt") << "the user's";
  std::ofstream(bench + "/Bench_test.fileX.tst") << "not one of our names";
  settings.ReadTestFileStale = true;  // as at every start

  BenchContext context = Context();
  EXPECT_TRUE(RunFullBenchmark(context, description)) << ::testing::PrintToString(host.Messages());
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_TRUE(Stored()[0].Completed);
  EXPECT_TRUE(FileExists(bench + "/notes.txt"));
  EXPECT_TRUE(FileExists(bench + "/Bench_test.fileX.tst"));
}

TEST_F(RunSequenceTest, ReadSequenceAloneStoresNothingAndLeavesTheTotalUntilBothScoresExist) {
  BenchContext context = Context();
  ASSERT_TRUE(RunReadSequence(context));
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(context.results.size(), 7u);  // the creation and six read tests
  EXPECT_EQ(host.Caption("AdvSmoothLabel32"), FormatFixed(WeightedReadScore(scores), 2));
  EXPECT_EQ(host.Caption("AdvSmoothLabel69"), "");
  EXPECT_EQ(host.Statuses().back(), "");
  EXPECT_TRUE(read_workbench->Log().empty());
}

}  // namespace
}  // namespace zv::bench
