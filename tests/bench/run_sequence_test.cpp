#include "bench/run_sequence.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bench/bench_fixture.h"
#include "core/text_format.h"
#include "platform/file_io.h"
#include "platform/volumes.h"
#include "store/database.h"
#include "store/history_statements.h"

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

  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(FileExists(settings.ReadTestFileName));
  EXPECT_FALSE(FileExists(settings.WriteTestFileName));
  EXPECT_TRUE(settings.ReadTestFileStale && settings.WriteTestFileStale);
  EXPECT_EQ(host.Caption("AdvSmoothLabel69"), FormatFixed(scores.TotPointsRead + scores.TotPointsWrite, 2));
  EXPECT_EQ(host.Fill("AdvSmoothLabel69"), kTotalScoreFill);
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

TEST_F(RunSequenceTest, TooLittleFreeSpaceRefusesTheRunOnlyWhenTheReadFileMustBeMade) {
  InjectFreeSpace(MountPointOf(dir.path()), 512LL << 20);  // 0.5 GiB for a 1 GiB test
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"You need to free some space on the drive!"});
  EXPECT_TRUE(Stored().empty());
  EXPECT_FALSE(FileExists(settings.ReadTestFileName));

  // A current read test file needs no space: the check is skipped.
  MakeReadFile(settings.ReadTestFileName, 1LL << 30);
  settings.ReadTestFileStale = false;
  host.calls.clear();
  BenchContext again = Context();
  EXPECT_TRUE(RunFullBenchmark(again, description));
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(RunSequenceTest, ReadFileThatCannotBeMadeClosesTheRowWithTheScoresAsTheyStand) {
  scores._4K_Points = 10;  // from an earlier test
  std::filesystem::create_directories(settings.ReadTestFileName);  // a folder where the file goes
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  EXPECT_EQ(host.Errors(), std::vector<std::string>{"Test file was not created!"});
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].details.empty());
  ASSERT_TRUE(runs[0].TOTAL_PTS.has_value());
  EXPECT_EQ(*runs[0].TOTAL_PTS, 0);  // the scores were not recomputed
  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(scores.busy);
}

TEST_F(RunSequenceTest, AnErrorInsideTheRunStillClosesTheRowAndFreesTheBenchmark) {
  // The benchmark folder cannot be made: the creation raises.
  std::ofstream(dir.File("_KVT_BENCH")) << "not a folder";
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].rfind("Unable to create directory ", 0), 0u);
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].READ_PTS.has_value());
  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(scores.busy);
  EXPECT_TRUE(FileExists(dir.File("_KVT_BENCH")));  // not ours: left alone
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
  EXPECT_TRUE(RunTest(context, *FindBenchmarkTest("seq-read")));
  EXPECT_FALSE(second_started);
  EXPECT_EQ(clicking.Messages(), std::vector<std::string>{kBusyMessage});
  EXPECT_TRUE(Stored().empty());
  EXPECT_FALSE(scores.busy);
}

TEST_F(RunSequenceTest, StopEndsTheRunBetweenTestsAndClosesTheRow) {
  host.stop_after_pumps = 400;  // during the read tests
  BenchContext context = Context();
  EXPECT_FALSE(RunFullBenchmark(context, description));
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LT(runs[0].details.size(), kRowsAfterReadFileCreation.size());
  EXPECT_TRUE(runs[0].TOTAL_PTS.has_value());
  EXPECT_EQ(Current_Bench_UID, -1);
  EXPECT_FALSE(FileExists(settings.ReadTestFileName));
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
