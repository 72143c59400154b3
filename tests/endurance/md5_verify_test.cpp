// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/md5_verify.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "endurance_fixture.h"
#include "support/command_runner.h"

namespace zv::endurance {
namespace {

using testing::EnduranceFixture;
using testing::ScratchMount;
namespace fs = std::filesystem;

// Returns the lowercase hex digest from md5sum, taken as the first 32 characters of its output,
// before the file name. A failed run is recorded as a test failure, but whatever text came back is
// still cut and returned.
std::string Md5sumOf(const std::string& path) {
  const testing::CommandOutcome outcome = testing::RunCommand("md5sum '" + path + "'");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  return outcome.output.substr(0, 32);
}

// The cast to unsigned char keeps std::toupper defined for bytes above 127. FileMD5Hex is compared
// against Upper(md5sum), so the tests expect it to give uppercase hex.
std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, which
// only matches another empty or missing file.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seeding with the byte count makes each size give the same content on every run. Each byte is the
// low 8 bits of one 32-bit draw. The temporary ofstream closes at the end of the statement, so the
// file is complete before md5sum or the code under test reads it.
void WriteRandomFile(const std::string& path, size_t bytes) {
  std::mt19937 generator(static_cast<uint32_t>(bytes));
  std::string data(bytes, '\0');
  for (char& ch : data) ch = static_cast<char>(generator());
  std::ofstream(path, std::ios::binary) << data;
}

// Adds an optional second tmpfs to the endurance fixture. Only tests that call MountSourceDrive,
// or emplace their own, get a source on a drive other than the folder's.
class Md5Test : public EnduranceFixture {
 protected:
  // A second tmpfs: a source there lies on another drive than the folder.
  bool MountSourceDrive() {
    source_drive.emplace(ScratchMount::Tmpfs(32 << 20));
    return source_drive->ok();
  }
  std::optional<ScratchMount> source_drive;
};

TEST_F(Md5Test, DigestAndCopyMatchMd5sumForSizesOffTheChunkAndSectorGrid) {
  ZV_MOUNT_OR_SKIP(64 << 20);
  if (!MountSourceDrive()) GTEST_SKIP() << source_drive->skip_reason();
  // Sizes come in pairs on and just past a boundary (511/512, 102,400/102,401, 262,144/262,145),
  // plus odd sizes such as 1, 4097 and 3 MiB + 7. This covers partial final blocks in both the
  // copy and the digest.
  for (size_t size : {size_t{1}, size_t{511}, size_t{512}, size_t{4097}, size_t{102'400}, size_t{102'401},
                      size_t{262'144}, size_t{262'145}, size_t{(3 << 20) + 7}}) {
    const std::string source = source_drive->path() + "/source.bin";
    // Opened again each round, so copy.bin is overwritten. The source is rewritten with a
    // different size-seeded content.
    const auto copies = OwnedFolder::OpenOrCreate(scratch->path(), "TEST");
    const std::string copy = copies->PathOf("copy.bin");
    WriteRandomFile(source, size);
    const std::string expected = Md5sumOf(source);
    EXPECT_EQ(FileMD5Hex(source), Upper(expected)) << size;
    // UnbufferedCopy returns the bytes it copied, which must equal the source size exactly.
    EXPECT_EQ(UnbufferedCopy(host, source, *copies, "copy.bin"), static_cast<int64_t>(size)) << size;
    EXPECT_EQ(Contents(copy), Contents(source)) << size;
    EXPECT_EQ(FileMD5Hex(copy), Upper(expected)) << size;
  }
}

TEST_F(Md5Test, ASourceOnAnotherDriveIsCopiedVerifiedLoggedAndRemoved) {
  ZV_MOUNT_OR_SKIP(64 << 20);
  if (!MountSourceDrive()) GTEST_SKIP() << source_drive->skip_reason();
  // The path carries spaces on both sides. The run still has to find disk.iso, so RunMD5Test is
  // expected to trim it.
  values.MD5_file_source = "  " + source_drive->path() + "/disk.iso ";
  WriteRandomFile(source_drive->path() + "/disk.iso", 300'001);
  values.MD5_file_CheckSum = Upper(Md5sumOf(source_drive->path() + "/disk.iso"));
  // The copy of a file that may be private is this user's alone.
  unsigned copy_mode = 0;
  // Runs at each pump. It records the permission bits the first time TEST.MD5 exists, and the zero
  // check keeps that first sighting.
  host.on_pump = [&] {
    struct stat info {};
    if (copy_mode == 0 && ::stat((folder + "/TEST.MD5").c_str(), &info) == 0) copy_mode = info.st_mode & 0777;
  };
  EnduranceContext context = Context();
  ASSERT_TRUE(RunMD5Test(context));
  EXPECT_EQ(copy_mode, 0600u);
  // The caption reads runs / failed: one run and no failure here, while the in-place test with a
  // wrong checksum shows "1 / 1".
  EXPECT_EQ(host.Caption(Cell::EnduranceMD5Runs), "1 / 0");
  EXPECT_TRUE(error_lines.empty());
  const auto statuses = host.Statuses();
  EXPECT_EQ(statuses.back().rfind("MD5 checksum compares , Cost = ", 0), 0u) << statuses.back();
  EXPECT_FALSE(fs::exists(folder + "/TEST.MD5"));
  const auto rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Column(rows[0], "Loop").number, 0);
  EXPECT_EQ(Column(rows[0], "OP").text, "MD5-test");
  EXPECT_EQ(Column(rows[0], "NoOfFiles").number, 1);
  // MBWritten is the source size in MiB: 300,001 / 1,048,576 is about 0.286.
  EXPECT_DOUBLE_EQ(Column(rows[0], "MBWritten").number, 300'001.0 / (1 << 20));
}

// The source lies on the folder's own drive, so it is hashed where it is. No copy is made, no log
// row is written, and the file stays. The checksum given is deliberately wrong, so the run counts
// as failed.
TEST_F(Md5Test, ASourceOnTheFolderDriveIsVerifiedInPlaceWithoutARow) {
  ZV_MOUNT_OR_SKIP(64 << 20);
  values.MD5_file_source = scratch->path() + "/in_place.bin";
  WriteRandomFile(values.MD5_file_source, 5000);
  values.MD5_file_CheckSum = "0123456789abcdef0123456789abcdef";
  EnduranceContext context = Context();
  ASSERT_TRUE(RunMD5Test(context));
  EXPECT_EQ(host.Caption(Cell::EnduranceMD5Runs), "1 / 1");
  ASSERT_EQ(error_lines.size(), 1u);
  // The error line shows the computed digest in md5sum's lowercase, then the expected checksum as
  // given.
  EXPECT_EQ(error_lines[0], "Checksum error " + Md5sumOf(values.MD5_file_source) + " vs 0123456789abcdef0123456789abcdef");
  EXPECT_EQ(CountRows("Endurance_Log"), 0);
  EXPECT_TRUE(fs::exists(values.MD5_file_source));
}

TEST_F(Md5Test, BadSourcesAndChecksumsCountNoRun) {
  ZV_MOUNT_OR_SKIP(64 << 20);
  if (!MountSourceDrive()) GTEST_SKIP() << source_drive->skip_reason();
  const std::string empty = source_drive->path() + "/empty.bin";
  WriteFile(empty, 0);
  const std::string one_byte = source_drive->path() + "/one.bin";
  WriteFile(one_byte, 1);
  struct Case {
    std::string source, checksum, message, status_start;
  };
  // An empty path and a missing file give the same status. The malformed checksum is rejected by
  // its format before any copy.
  const Case cases[] = {
      {"", "cabe45dcc9ae5b66ba86600cca6b8ba8", "", "No file specified for testing , Cost = "},
      {source_drive->path() + "/missing.bin", "cabe45dcc9ae5b66ba86600cca6b8ba8", "", "No file specified for testing , Cost = "},
      // An empty file has nothing to verify: it is said so, and no copy stays.
      {empty, "d41d8cd98f00b204e9800998ecf8427e", "", "The MD5 source file " + empty + " is empty , Cost = "},
      {one_byte, "not a checksum", "", "The MD5 checksum must be 32 hexadecimal digits , Cost = "},
  };
  for (const Case& c : cases) {
    // Host and totals are reset so that messages, statuses and counters from one case cannot
    // satisfy the next.
    host = {};
    totals = {};
    values.MD5_file_source = c.source;
    values.MD5_file_CheckSum = c.checksum;
    EnduranceContext context = Context();
    ASSERT_TRUE(RunMD5Test(context)) << c.source;
    EXPECT_EQ(totals.endurance_MD5_runs, 0) << c.source;
    EXPECT_EQ(host.Messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    if (c.message.empty()) {
      EXPECT_EQ(host.Statuses().back().rfind(c.status_start, 0), 0u) << host.Statuses().back();
      EXPECT_EQ(host.Caption(Cell::EnduranceMD5Runs), "0 / 0");
    }
    EXPECT_FALSE(fs::exists(folder + "/TEST.MD5")) << c.source;
  }
}

// A copy that does not fit must fail as a copy, never come out short and
// then read as data the drive corrupted.
TEST_F(Md5Test, ACopyThatDoesNotFitThrowsNamingTheTarget) {
  // The 8 MiB source cannot fit on the 4 MiB folder drive, so the copy has to hit ENOSPC.
  ZV_MOUNT_OR_SKIP(4 << 20);
  if (!MountSourceDrive()) GTEST_SKIP() << source_drive->skip_reason();
  const std::string source = source_drive->path() + "/source.bin";
  const auto copies = OwnedFolder::OpenOrCreate(scratch->path(), "TEST");
  const std::string copy = copies->PathOf("copy.bin");
  WriteRandomFile(source, 8 << 20);
  try {
    UnbufferedCopy(host, source, *copies, "copy.bin");
    FAIL() << "an 8 MiB copy fitted on a 4 MiB drive";
  } catch (const FileOpenError& error) {
    // The message names the copy's full path, in quotes, followed by the system's text for ENOSPC.
    EXPECT_EQ(std::string(error.what()), "Cannot write file \"" + copy + "\". " + std::strerror(ENOSPC));
  }
}

// "MD5 test" with a copy that can't fit: a failed verification, said as
// such, with no copy left behind and the row completed.
TEST_F(Md5Test, ACopyThatDoesNotFitIsAFailedVerification) {
  // The copy runs out of space partway. This is counted as a run and as a failure, reported in a
  // message box, in the status and in the error lines, and the partial copy is deleted.
  ZV_MOUNT_OR_SKIP(4 << 20);
  if (!MountSourceDrive()) GTEST_SKIP() << source_drive->skip_reason();
  values.MD5_file_source = source_drive->path() + "/big.bin";
  WriteRandomFile(values.MD5_file_source, 8 << 20);
  values.MD5_file_CheckSum = Md5sumOf(values.MD5_file_source);
  EnduranceContext context = Context();
  ASSERT_TRUE(RunMD5Test(context));
  EXPECT_EQ(host.Caption(Cell::EnduranceMD5Runs), "1 / 1");
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Insufficient space for MD5 testfile"});
  EXPECT_EQ(host.Statuses().back().rfind("Insufficient space for MD5 testfile , Cost = ", 0), 0u);
  ASSERT_EQ(error_lines.size(), 1u);
  EXPECT_EQ(error_lines[0].rfind("Insufficient space for MD5 testfile: Cannot write file", 0), 0u) << error_lines[0];
  EXPECT_FALSE(fs::exists(folder + "/TEST.MD5"));
  const auto rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  // The row is still completed: no file is counted, but the create-files time is filled in.
  EXPECT_EQ(Column(rows[0], "NoOfFiles").number, 0);
  EXPECT_FALSE(Column(rows[0], "TicksCreateFiles").is_null);
}

// A stop, in the copy or in the digest, ends the verification within 64 MiB
// and counts nothing: the drive did not fail it.
TEST_F(Md5Test, AStopDuringTheCopyOrTheDigestEndsTheVerificationUncounted) {
  // Both drives hold 160 MiB, so the 150 MiB source and its full copy each fit.
  ZV_MOUNT_OR_SKIP(160 << 20);
  source_drive.emplace(ScratchMount::Tmpfs(160 << 20));
  if (!source_drive->ok()) GTEST_SKIP() << source_drive->skip_reason();
  values.MD5_file_source = source_drive->path() + "/big.bin";
  WriteRandomFile(values.MD5_file_source, 150 << 20);
  values.MD5_file_CheckSum = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* where;
    int stop_after_pumps;  // the copy pumps every 256 KiB, the digest every 8 MiB
  };
  // The copy of 150 MiB at 256 KiB per pump takes 600 pumps. Stopping after 10 lands 2.5 MiB into
  // the copy, and stopping after 610 lands 10 pumps, or 80 MiB, into the digest.
  for (const Case& c : {Case{"copy", 10}, Case{"digest", 610}}) {
    host = {};
    host.stop_after_pumps = c.stop_after_pumps;
    totals = {};
    int64_t largest_copy = 0;
    // Tracks the largest size TEST.MD5 reaches. This shows how far the copy got before the stop.
    host.on_pump = [&] {
      std::error_code error;
      const auto size = fs::file_size(folder + "/TEST.MD5", error);
      if (!error) largest_copy = std::max(largest_copy, static_cast<int64_t>(size));
    };
    EnduranceContext context = Context();
    ASSERT_TRUE(RunMD5Test(context)) << c.where;
    EXPECT_EQ(totals.endurance_MD5_runs, 0) << c.where;
    EXPECT_EQ(totals.endurance_MD5_failed, 0) << c.where;
    EXPECT_TRUE(error_lines.empty()) << c.where;
    EXPECT_FALSE(fs::exists(folder + "/TEST.MD5")) << c.where;
    // A stop during the copy must end it within 64 MiB. A stop during the digest comes after the
    // copy has reached the full 150 MiB.
    if (c.stop_after_pumps == 10) EXPECT_LE(largest_copy, 64 << 20);
    else EXPECT_EQ(largest_copy, 150 << 20);
  }
}

TEST_F(Md5Test, AnUnreadableFileEndsTheVerificationWithItsName) {
  ZV_MOUNT_OR_SKIP(64 << 20);
  // A missing file makes both the digest and the copy throw FileOpenError, and the copy's message
  // contains the file name.
  EXPECT_THROW(FileMD5Hex(scratch->path() + "/none.bin"), FileOpenError);
  try {
    UnbufferedCopy(host, scratch->path() + "/none.bin", *OwnedFolder::OpenOrCreate(scratch->path(), "TEST"), "copy.bin");
    FAIL();
  } catch (const FileOpenError& error) {
    EXPECT_NE(std::string(error.what()).find("none.bin"), std::string::npos);
  }
}

}  // namespace
}  // namespace zv::endurance
