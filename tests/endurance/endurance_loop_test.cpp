// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/endurance_loop.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "endurance/md5_verify.h"
#include "endurance_fixture.h"
#include "platform/file_facts.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"

namespace zv::endurance {
namespace {

using testing::EnduranceFixture;
using testing::ScratchMount;
namespace fs = std::filesystem;

// One MiB in bytes, used to size the scratch mounts and to turn byte counts into MiB.
constexpr uint64_t kMiB = 1 << 20;

class EnduranceLoopTest : public EnduranceFixture {};

TEST_F(EnduranceLoopTest, TwentyFilesOfOddAndEvenSizesAreWrittenLoggedAndDeleted) {
  // 256 MiB leaves plenty of room for the fixture's 20 files, so the free-space check never stops
  // this run.
  ZV_MOUNT_OR_SKIP(256 * kMiB);
  // Files of the user's in the folder, and one outside it that a link of
  // one of the program's names points to: none of them may go.
  WriteFile(folder + "/notes.txt", 100);
  // This file lies at the root of the scratch drive, outside the endurance folder that the run
  // clears.
  WriteFile(scratch->path() + "/outside.txt", 100);
  // The link holds TESTFILE3.TXT, a name the run would pick, and points outside the folder.
  fs::create_symlink(scratch->path() + "/outside.txt", folder + "/TESTFILE3.TXT");
  std::map<std::string, int64_t> during;
  // on_pump runs on every message pump. The snapshot is taken only once, at the first pump that
  // finds file 20, which is before the delete phase has removed anything.
  host.on_pump = [&] {
    if (during.empty() && fs::exists(folder + "/" + EnduranceFileName(20))) during = FolderFiles();
  };
  EnduranceContext context = Context();
  ASSERT_TRUE(RunEndurance(context));

  // Every file size must be a whole multiple of the folder's unbuffered transfer unit.
  const int64_t alignment = UnbufferedTransferUnit(folder);
  int64_t bytes = 0;
  for (int i = 1; i <= 20; ++i) {
    const std::string name = "TESTFILE" + std::to_string(i) + ".TXT";
    if (i == 3) continue;  // the user's link kept the name taken
    ASSERT_TRUE(during.count(name)) << name;
    const int64_t size = during[name];
    bytes += size;
    EXPECT_EQ(size % alignment, 0) << name;
    // Odd-numbered files lie between 1 KiB and 127 KiB rounded up. Even-numbered ones lie between
    // 4 KiB and that plus three 4095 KiB pieces, each rounded up.
    if (i % 2 == 1) {
      EXPECT_GE(size, 1024) << name;
      EXPECT_LE(size, RoundUp(127 * 1024, alignment)) << name;
    } else {
      EXPECT_GE(size, 4 * 1024) << name;
      EXPECT_LE(size, RoundUp(127 * 1024, alignment) + 3 * RoundUp(4095 * 1024, alignment)) << name;
    }
  }

  const auto rows = LogRows();
  // With Loops = 1 there is exactly one Endurance_Log row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Column(rows[0], "Loop").number, 1);
  EXPECT_EQ(Column(rows[0], "OP").text, "Start loop");
  // The name the link holds got no file, so it is not counted.
  EXPECT_EQ(Column(rows[0], "NoOfFiles").number, 19);
  // MBWritten must equal the snapshot's sizes added up and divided by 2^20.
  EXPECT_DOUBLE_EQ(Column(rows[0], "MBWritten").number, static_cast<double>(bytes) / kMiB);
  // These columns are written only after the delete and random-write phases have finished, so none
  // of them may be null after a complete loop.
  for (const char* name : {"TicksCreateFiles", "TicksDeleteFiles", "Hours", "RandomWrite_MB", "RandomWrite_Ticks"})
    EXPECT_FALSE(Column(rows[0], name).is_null) << name;
  EXPECT_EQ(totals.endurance_Files_created, 19);

  const auto after = FolderFiles();
  EXPECT_EQ(after.size(), 1u);
  EXPECT_TRUE(after.count("notes.txt"));
  EXPECT_TRUE(fs::exists(scratch->path() + "/outside.txt"));
  // The closing Endurance row records reason 1 and the same count of 19 files.
  EXPECT_EQ(CountRows("Endurance WHERE Reason = 1 AND FilesCreated = 19"), 1);
  // Once the folder has been cleared, the active-files cell goes back to its placeholder text.
  EXPECT_EQ(host.Caption(Cell::EnduranceFilesActive), "<#>");
}

// The free-space check runs before every file: a drive below the minimum
// from the start gets no file, one that sinks below it stops where it does.
TEST_F(EnduranceLoopTest, TheMinimumFreeSpaceEndsTheFilePhaseFromTheFirstFile) {
  struct Case {
    const char* name;
    uint64_t drive_bytes;
    bool some_files;
  };
  // The 64 MiB drive starts below the 1 GiB minimum. The 1088 MiB drive starts with about 1087 MiB
  // free after its 1 MiB write test file, so files go on until roughly 63 MiB are written, which
  // is why MBWritten must reach 60.
  for (const Case& test : {Case{"below from the start", 64 * kMiB, false},
                           Case{"sinks below midway", 1024 * kMiB + 64 * kMiB, true}}) {
    SCOPED_TRACE(test.name);
    ZV_MOUNT_OR_SKIP(test.drive_bytes);
    // The fixture stays in place across the cases, so the recorded calls and the log rows of the
    // previous case are cleared first.
    host.calls.clear();
    database->Sql().exec("DELETE FROM Endurance_Log");
    values.MaxFilesToCreate = 2000;
    values.defMinGBFree = 1;
    // The largest number of files seen at any pump must equal the NoOfFiles that was logged.
    size_t most_files_seen = 0;
    host.on_pump = [&] { most_files_seen = std::max(most_files_seen, FolderFiles().size()); };
    EnduranceContext context = Context();
    ASSERT_TRUE(RunEndurance(context));
    host.on_pump = nullptr;
    const auto rows = LogRows();
    ASSERT_EQ(rows.size(), 1u);
    const auto files = static_cast<int64_t>(Column(rows[0], "NoOfFiles").number);
    EXPECT_EQ(files, static_cast<int64_t>(most_files_seen));
    if (test.some_files) {
      EXPECT_GT(files, 0);
      EXPECT_LT(files, 2000);
      EXPECT_GE(Column(rows[0], "MBWritten").number, 60.0);
    } else {
      EXPECT_EQ(files, 0);
      EXPECT_EQ(Column(rows[0], "MBWritten").number, 0);
    }
    EXPECT_TRUE(FolderFiles().empty());
    // The stop is said, with the file it came at: a loop of fewer files than
    // its maximum is otherwise silent.
    const std::string stopped = "the loop's files stop at " + std::to_string(files);
    const std::vector<std::string> statuses = host.Statuses();
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const std::string& line) {
      return line.rfind("Loop 1: ", 0) == 0 && line.find(" GiB free is below the Min GiB Free of 1: ") != std::string::npos &&
             line.ends_with(stopped);
    })) << ::testing::PrintToString(statuses);
    // The mount is released before the next case mounts its own drive.
    scratch.reset();
  }
}

TEST_F(EnduranceLoopTest, StopDuringTheFilePhaseDeletesTheFilesAndWritesBothRows) {
  ZV_MOUNT_OR_SKIP(256 * kMiB);
  values.MaxFilesToCreate = 500;
  values.Loops = 5;
  // Here the run is stopped at the host. Although Loops is 5, a stop ends the whole run after one
  // loop. The delete phase and the hours still run, while the random-write columns stay null and
  // the end label shows "Test ended ".
  host.stop_after_pumps = 3;  // seen after the third file
  EnduranceContext context = Context();
  ASSERT_TRUE(RunEndurance(context));
  const auto rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Column(rows[0], "NoOfFiles").number, 3);
  EXPECT_FALSE(Column(rows[0], "TicksDeleteFiles").is_null);
  EXPECT_FALSE(Column(rows[0], "Hours").is_null);
  EXPECT_TRUE(Column(rows[0], "RandomWrite_MB").is_null);
  EXPECT_TRUE(Column(rows[0], "RandomWrite_Ticks").is_null);
  EXPECT_TRUE(FolderFiles().empty());
  EXPECT_EQ(CountRows("Endurance WHERE Reason = 1 AND FilesCreated = 3"), 1);
  EXPECT_EQ(host.Caption(Cell::EnduranceEndLabel), "Test ended ");
}

// A full drive ends the run naming the drive; only files that got their
// first write are counted, and the random writes never start.
TEST_F(EnduranceLoopTest, AFullDriveEndsTheRunNamingItAndCountsOnlyTheFilesWritten) {
  // A 12 MiB tmpfs, less its 1 MiB write test file, cannot hold 400 files, so a write fails with
  // ENOSPC. RunEndurance then returns false.
  ZV_MOUNT_OR_SKIP(12 * kMiB);
  values.MaxFilesToCreate = 400;
  size_t most_files_seen = 0;
  // Only files of non-zero size count as written, which matches the rule that only files that got
  // their first write are counted.
  host.on_pump = [&] {
    size_t written = 0;
    for (const auto& [name, size] : FolderFiles()) written += size > 0 ? 1 : 0;
    most_files_seen = std::max(most_files_seen, written);
  };
  EnduranceContext context = Context();
  EXPECT_FALSE(RunEndurance(context));
  host.on_pump = nullptr;
  ASSERT_FALSE(error_lines.empty());
  // 28 is ENOSPC on Linux, and each logged error line carries it.
  for (const std::string& line : error_lines) EXPECT_NE(line.find(" - Write error 28"), std::string::npos) << line;
  const auto rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  const auto files = static_cast<int64_t>(Column(rows[0], "NoOfFiles").number);
  EXPECT_GT(files, 0);
  EXPECT_EQ(files, static_cast<int64_t>(most_files_seen));
  EXPECT_EQ(totals.endurance_Files_created, files);
  EXPECT_LE(Column(rows[0], "MBWritten").number, 12.0);
  EXPECT_TRUE(Column(rows[0], "RandomWrite_MB").is_null);
  EXPECT_TRUE(FolderFiles().empty());
  const std::vector<std::string> errors = host.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // The one error shown names TestDrive and then the path of the TESTFILE that hit the full drive,
  // ending with the text of ENOSPC.
  EXPECT_EQ(errors[0].rfind("The drive " + settings.TestDrive + " is full: " + folder + "/TESTFILE", 0), 0u) << errors[0];
  EXPECT_TRUE(errors[0].ends_with(std::strerror(ENOSPC))) << errors[0];
  EXPECT_EQ(CountRows("Endurance WHERE Reason = 1 AND FilesCreated = " + std::to_string(files)), 1);
}

// Writes that fail where the platform says so: in the file phase at a
// chosen file, or in the random-write phase at its first block.
TEST_F(EnduranceLoopTest, AFailedWriteEndsTheRunAfterCountingWhatWasWritten) {
  struct Case {
    const char* name;
    std::string failing_file;
    int64_t files;
    bool random_writes_logged;
  };
  // 64 MiB and six files per case: space never runs out on its own, so each failure comes only
  // from the injection.
  ZV_MOUNT_OR_SKIP(64 * kMiB);
  values.MaxFilesToCreate = 6;
  for (const Case& test : {Case{"file phase", "/TESTFILE4.TXT", 3, false},
                           Case{"random writes", settings.WriteTestFileName, 6, true}}) {
    SCOPED_TRACE(test.name);
    host.calls.clear();
    database->Sql().exec("DELETE FROM Endurance_Log");
    // The first write to the chosen path fails. After a failure at TESTFILE4.TXT, three files are
    // counted. A failure in the write test file leaves all six files counted, and the random-write
    // column holds 0.
    InjectWriteFailureAfter(test.failing_file, 0);
    EnduranceContext context = Context();
    const bool finished = RunEndurance(context);
    // The injection is cleared straight after the run, before any ASSERT could end the test with
    // it still set.
    InjectWriteFailureAfter("", 0);
    EXPECT_FALSE(finished);
    const auto rows = LogRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Column(rows[0], "NoOfFiles").number, test.files);
    EXPECT_EQ(!Column(rows[0], "RandomWrite_MB").is_null, test.random_writes_logged);
    if (test.random_writes_logged) {
      EXPECT_EQ(Column(rows[0], "RandomWrite_MB").number, 0);
    }
    const std::vector<std::string> errors = host.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // In the random-write case the error names the write test file, not a path inside the
    // endurance folder.
    const std::string failing_path = test.random_writes_logged ? settings.WriteTestFileName : folder + test.failing_file;
    EXPECT_EQ(errors[0], "The drive " + settings.TestDrive + " is full: " + failing_path + ": " + std::strerror(ENOSPC));
    EXPECT_TRUE(FolderFiles().empty());
  }
}

TEST_F(EnduranceLoopTest, RandomizedCompressibilityIsRestoredAfterTheLoop) {
  ZV_MOUNT_OR_SKIP(512 * kMiB);
  values.MaxFilesToCreate = 60;
  values.defMinGBFree = 0;
  settings.RandomizeCompressibility = true;
  settings.CompressionLevel = 3;
  // A fixed seed makes the sequence of compression levels the same on every run.
  ProcessRandom().SetSeed(20261215);
  std::set<int32_t> levels;
  // The levels seen during the loop must vary, yet the setting goes back to 3 afterwards, and 3 is
  // the level the log row records.
  host.on_pump = [&] { levels.insert(settings.CompressionLevel); };
  EnduranceContext context = Context();
  ASSERT_TRUE(RunEndurance(context));
  EXPECT_GT(levels.size(), 1u);
  EXPECT_EQ(settings.CompressionLevel, 3);
  EXPECT_EQ(Column(LogRows()[0], "Compression").number, 3);
}

TEST_F(EnduranceLoopTest, RandomWritesStopAtOneHundredMiB) {
  ZV_MOUNT_OR_SKIP(64 * kMiB);
  // A ten-minute duration means that only the 100 MiB cap can end this phase.
  settings.endurance_RW_duration_ms = 600000;
  // The phase is called on its own, and it updates the log row whose uid InsertEnduranceLog
  // returns.
  const int64_t uid = store::InsertEnduranceLog(database->Sql(), {1, "Start loop", 5, 0});
  EnduranceContext context = Context();
  Endurance_RandomWrite4KB(context, uid);
  const auto rows = LogRows();
  EXPECT_DOUBLE_EQ(Column(rows[0], "RandomWrite_MB").number, 100.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(totals.endurance_MBRandomWrite), 100.0);
  EXPECT_EQ(host.Caption(Cell::EnduranceMiBRandomWrites), "100.00");
  // Every offset lies in the first 999 MiB of each GiB of test size.
  EXPECT_LE(fs::file_size(settings.WriteTestFileName), 999 * kMiB);
}

TEST_F(EnduranceLoopTest, AMissingWriteTestFileSkipsTheRandomWritesOnly) {
  ZV_MOUNT_OR_SKIP(64 * kMiB);
  // Without the write test file, the file phase still runs for its two files and only the random
  // writes are skipped. The one modal message is "Error!".
  fs::remove(settings.WriteTestFileName);
  values.MaxFilesToCreate = 2;
  EnduranceContext context = Context();
  ASSERT_TRUE(RunEndurance(context));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error!"});
  // The reason is announced, for a front end that has no status line, and
  // the skipped phase is counted so that the run can't pass as complete.
  const std::string reason = settings.WriteTestFileName + ": No such file or directory";
  const std::vector<std::string> statuses = host.Statuses();
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), reason), statuses.end()) << ::testing::PrintToString(statuses);
  EXPECT_EQ(totals.random_write_phases_skipped, 1);
  EXPECT_EQ(totals.random_write_skip_reason, reason);
  const auto rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Column(rows[0], "NoOfFiles").number, 2);
  EXPECT_TRUE(Column(rows[0], "RandomWrite_MB").is_null);
}

TEST_F(EnduranceLoopTest, MD5RunsEveryNLoopsAndNeverWhenNIsZero) {
  ZV_MOUNT_OR_SKIP(64 * kMiB);
  values.MaxFilesToCreate = 2;
  values.MD5_perform_test = true;
  values.MD5_file_source = scratch->path() + "/source.bin";
  WriteFile(values.MD5_file_source, 1000, 'a');
  values.MD5_file_CheckSum = "cabe45dcc9ae5b66ba86600cca6b8ba8";  // 1000 x 'a'
  struct Case {
    int64_t every, loops, runs;
  };
  // With n = 0 the verification never runs. With n = 2 over 3 loops it runs once, and with n = 1
  // over 2 loops it runs twice. totals are reset for each case, since the counts would otherwise
  // add up across the runs.
  for (const Case& c : {Case{0, 2, 0}, Case{2, 3, 1}, Case{1, 2, 2}}) {
    values.MD5_every_n_loop = c.every;
    values.Loops = c.loops;
    totals = {};
    EnduranceContext context = Context();
    ASSERT_TRUE(RunEndurance(context));
    EXPECT_EQ(totals.endurance_MD5_runs, c.runs) << "every " << c.every;
    EXPECT_EQ(totals.endurance_MD5_failed, 0) << "every " << c.every;
  }
}

// A multi-day run is not ended by one verification that fails: every loop
// runs, each with its failed copy logged and counted.
TEST_F(EnduranceLoopTest, AnMD5CopyThatCannotFitFailsItsVerificationAndTheLoopsGoOn) {
  ZV_MOUNT_OR_SKIP(24 * kMiB);
  // The 36 MiB source sits on a separate tmpfs, so it does not use up the test drive. It still
  // cannot be copied into the 24 MiB drive.
  ScratchMount source_drive = ScratchMount::Tmpfs(40 * kMiB);
  if (!source_drive.ok()) GTEST_SKIP() << source_drive.skip_reason();
  values.MaxFilesToCreate = 2;
  values.Loops = 3;
  values.MD5_perform_test = true;
  values.MD5_every_n_loop = 1;
  values.MD5_file_source = source_drive.path() + "/source.bin";
  WriteFile(values.MD5_file_source, 36 * kMiB, 'a');
  values.MD5_file_CheckSum = "0123456789abcdef0123456789abcdef";
  EnduranceContext context = Context();
  ASSERT_TRUE(RunEndurance(context));
  // Each of the 3 loops still finishes its random writes and logs one MD5-test row. Every failure
  // is counted and goes to the error lines, with no modal message. The partial copy is removed.
  EXPECT_EQ(CountRows("Endurance_Log WHERE OP = 'Start loop' AND RandomWrite_MB IS NOT NULL"), 3);
  EXPECT_EQ(CountRows("Endurance_Log WHERE OP = 'MD5-test'"), 3);
  EXPECT_EQ(totals.endurance_MD5_runs, 3);
  EXPECT_EQ(totals.endurance_MD5_failed, 3);
  EXPECT_EQ(host.Caption(Cell::EnduranceMD5Runs), "3 / 3");
  ASSERT_EQ(error_lines.size(), 3u);
  for (const std::string& line : error_lines)
    EXPECT_EQ(line.rfind("Insufficient space for MD5 testfile: ", 0), 0u) << line;
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_FALSE(fs::exists(folder + "/TEST.MD5"));
  EXPECT_EQ(CountRows("Endurance"), 1);
}

// The seventh number in the block device's stat file is the count of sectors written, in 512-byte
// units. If the file cannot be read, 0 is returned.
int64_t SectorsWritten(const std::string& device_name) {
  std::ifstream in("/sys/block/" + device_name + "/stat");
  int64_t field = 0;
  for (int i = 0; i < 7; ++i) in >> field;
  return field;
}

// A write test file that falls short on a drive too small for it is gone
// again, but what the drive wrote for it counts: the claimed bytes match
// the device's own counter.
TEST_F(EnduranceLoopTest, AShortWriteTestFileCountsTheBytesTheDriveWrote) {
  // A 96 MiB ext4 loop drive with 4096-byte blocks. With TestSizeGB = 1 the stale write test file
  // is rewritten and runs out of space partway.
  scratch.emplace(ScratchMount::LoopExt4(96 * kMiB, 4096));
  if (!scratch->ok()) GTEST_SKIP() << scratch->skip_reason();
  UseDrive(scratch->path());
  settings.TestSizeGB = 1;
  settings.WriteTestFileStale = true;
  values.MaxFilesToCreate = 2;
  ::sync();
  const int64_t sectors_before = SectorsWritten(scratch->device_name());
  EnduranceContext context = Context();
  ASSERT_TRUE(RunEndurance(context));
  ::sync();
  const long double device_mib = (SectorsWritten(scratch->device_name()) - sectors_before) * 512.0L / kMiB;
  const auto rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  const long double files_mib = Column(rows[0], "MBWritten").number;
  // endurance_GB_written covers both the files and the write test file. Taking away the files' MiB
  // leaves the test file's share.
  const long double test_file_mib = totals.endurance_GB_written * 1024 - files_mib;
  EXPECT_FALSE(fs::exists(settings.WriteTestFileName));
  EXPECT_GT(test_file_mib, 40);  // most of the drive, not nothing
  // The device also writes the file system's own blocks: a few MiB more.
  EXPECT_GE(device_mib, test_file_mib + files_mib);
  // The upper bound allows 5% plus 8 MiB for the file system's own metadata and journal.
  EXPECT_LE(device_mib, (test_file_mib + files_mib) * 1.05L + 8);
}

TEST_F(EnduranceLoopTest, ALinkAtTheFolderNameIsPassedOverForAFolderOfOurOwn) {
  ZV_MOUNT_OR_SKIP(256 * kMiB);
  // Nothing is written through the link, and nothing in the folder it points
  // to is deleted: the run uses a folder of its own beside it, and says so.
  fs::create_directory(scratch->path() + "/elsewhere");
  WriteFile(scratch->path() + "/elsewhere/TESTFILE1.TXT", 10);
  // The endurance folder name itself is now a link to a folder that holds a TESTFILE1.TXT of 10
  // bytes.
  fs::create_directory_symlink(scratch->path() + "/elsewhere", folder);
  EnduranceContext context = Context();
  EXPECT_TRUE(RunEndurance(context));
  EXPECT_TRUE(host.Errors().empty());
  const std::vector<std::string> statuses = host.Statuses();
  EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const std::string& line) {
    // The folder of its own is named after the link with a dot and a suffix, which is why the
    // match ends at the dot.
    return line.find(folder + " is a symbolic link; using " + folder + ".") != std::string::npos;
  })) << ::testing::PrintToString(statuses);
  EXPECT_EQ(fs::file_size(scratch->path() + "/elsewhere/TESTFILE1.TXT"), 10u);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch->path() + "/elsewhere"), fs::directory_iterator()), 1);
  const auto rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(Column(rows[0], "NoOfFiles").number, 0);
}

TEST_F(EnduranceLoopTest, AReadOnlyDriveEndsTheRunWithTheReason) {
  ZV_MOUNT_OR_SKIP(16 * kMiB);
  fs::create_directory(folder);
  // The file is written before the remount, so it is present and read-only by the time the run
  // starts.
  WriteFile(folder + "/TESTFILE2.TXT", 10);  // an earlier run's file: its name is skipped, not an error
  // Remounting read-only makes the first file the run creates fail with EROFS. The run still
  // leaves one log row and one Endurance row.
  ASSERT_EQ(::mount(nullptr, scratch->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EnduranceContext context = Context();
  EXPECT_FALSE(RunEndurance(context));
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_NE(host.Errors()[0].find("Read-only file system"), std::string::npos) << host.Errors()[0];
  EXPECT_EQ(LogRows().size(), 1u);
  EXPECT_EQ(CountRows("Endurance WHERE Reason = 1"), 1);
}

TEST_F(EnduranceLoopTest, ADatabaseErrorInALoopEndsTheRunAfterItsClosingSteps) {
  ZV_MOUNT_OR_SKIP(64 * kMiB);
  values.MaxFilesToCreate = 4;
  values.Loops = 3;
  // The trigger aborts every update of RandomWrite_MB, so loop 1 fails when it logs its random
  // writes. The files are still deleted and the Endurance row is still written, but loops 2 and 3
  // never start.
  database->Sql().exec(
      "CREATE TRIGGER refuse BEFORE UPDATE OF RandomWrite_MB ON Endurance_Log "
      "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
  EnduranceContext context = Context();
  EXPECT_FALSE(RunEndurance(context));
  EXPECT_EQ(host.Errors(), std::vector<std::string>{"database is locked"});
  EXPECT_EQ(LogRows().size(), 1u);
  EXPECT_TRUE(FolderFiles().empty());
  EXPECT_EQ(CountRows("Endurance WHERE Reason = 1"), 1);
}

TEST_F(EnduranceLoopTest, AnotherActionRunningRefusesTheRun) {
  // A run already in progress is refused before anything is written to the database, so no mount
  // is needed.
  settings.ActionRunning = true;
  EnduranceContext context = Context();
  EXPECT_FALSE(RunEndurance(context));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"A test is running"});
  EXPECT_EQ(CountRows("Endurance_Log"), 0);
}

TEST_F(EnduranceLoopTest, RunningTotalsLoadAccumulateAndTakeAnEnteredValue) {
  EnduranceContext context = Context();
  // On an empty database both the load and the accumulation return false. An entered 1024 GiB also
  // shows as 1.0000 TiB.
  EXPECT_FALSE(LoadRunningTotals(context));
  EXPECT_FALSE(AccumulateRunningTotals(context));
  EnterGiBWritten(context, 1024);
  EXPECT_EQ(host.Caption(Cell::EnduranceGiBWritten), "1,024.00");
  EXPECT_EQ(host.Caption(Cell::EnduranceTiBWritten), "1.0000");

  // The run row holds 2048 GB, 300 MB of random writes and 40 files. The log row adds 20 files,
  // 512 MB and 100 MB of random writes.
  store::AppendEnduranceRunRow(database->Sql(), {2048, 300, 40});
  const int64_t uid = store::InsertEnduranceLog(database->Sql(), {1, "Start loop", 5, 0});
  store::UpdateEnduranceLogFiles(database->Sql(), uid, 20, 512, 10, 0.01);
  store::UpdateEnduranceLogRandomWrite(database->Sql(), uid, 100, 5);
  ASSERT_TRUE(LoadRunningTotals(context));
  EXPECT_DOUBLE_EQ(static_cast<double>(totals.endurance_GB_written), 2048);
  EXPECT_DOUBLE_EQ(static_cast<double>(totals.endurance_TB_written), 2);
  EXPECT_EQ(totals.endurance_Files_created, 40);
  EXPECT_EQ(host.Caption(Cell::EnduranceMiBRandomWrites), "300.00");

  // The new Endurance row holds only the log rows added up (512 MiB = 0.5 GB, 20 files, 100 MB),
  // not the earlier run row on top of them.
  EXPECT_TRUE(AccumulateRunningTotals(context));
  EXPECT_EQ(host.Messages().back(), "Restart the application in order to apply the new accumulated values!");
  const auto newest = store::NewestEnduranceRow(database->Sql());
  ASSERT_TRUE(newest);
  EXPECT_DOUBLE_EQ(newest->GB_written, 0.5);
  EXPECT_EQ(newest->FilesCreated, 20);
  EXPECT_DOUBLE_EQ(newest->MB_random_writes, 100);
}

TEST_F(EnduranceLoopTest, KeptTotalsContinueFromTheNewestRowAndReachTheNextRow) {
  ZV_MOUNT_OR_SKIP(64 * kMiB);
  values.MaxFilesToCreate = 2;
  // With running totals kept, the counts continue from the newest run row, so the 2 new files
  // bring its 7 up to 9.
  values.endurance_running_total = true;
  store::AppendEnduranceRunRow(database->Sql(), {10, 5, 7});
  EnduranceContext context = Context();
  ASSERT_TRUE(RunEndurance(context));
  const auto newest = store::NewestEnduranceRow(database->Sql());
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->FilesCreated, 9);
  EXPECT_GT(newest->GB_written, 10);
  EXPECT_GT(newest->MB_random_writes, 5);
}

}  // namespace
}  // namespace zv::endurance
