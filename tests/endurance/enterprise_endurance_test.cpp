// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/enterprise_endurance.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "endurance_fixture.h"
#include "core/text_format.h"
#include "platform/file_io.h"
#include "platform/volumes.h"

namespace zv::endurance {
namespace {

using testing::EnduranceFixture;
using testing::ScratchMount;
namespace fs = std::filesystem;

class EnterpriseTest : public EnduranceFixture {
 protected:
  struct RateRow {
    std::string descr;
    int64_t ios;
    double mbs, mb_written;
  };
  std::vector<RateRow> RateRows() {
    std::vector<RateRow> rows;
    SQLite::Statement query(database->Sql(), "SELECT DESCR, IOS, MBS, MB_Written FROM EENDURANCE ORDER BY UID");
    while (query.executeStep())
      rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getInt64(), query.getColumn(2).getDouble(),
                      query.getColumn(3).getDouble()});
    return rows;
  }
};

TEST_F(EnterpriseTest, AFillStopsWithAtMostEightMiBFreeOnTheFilesDrive) {
  ZV_MOUNT_OR_SKIP(96 << 20);
  settings.TestDrive = "/";  // another drive than the file's: its free space does not matter
  EnduranceContext context = Context();
  ASSERT_TRUE(FillDriveAction(context));
  EXPECT_LE(QueryVolumeSpace(folder).available_bytes, 8 << 20);
  const int64_t size = static_cast<int64_t>(fs::file_size(BigFilePath(context)));
  EXPECT_GE(size, 80 << 20);

  const auto log = LogRows();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(Column(log[0], "OP").text, "Fill-Drive");
  EXPECT_EQ(Column(log[0], "Loop").number, 0);
  EXPECT_EQ(Column(log[0], "NoOfFiles").number, 1);
  EXPECT_DOUBLE_EQ(Column(log[0], "MBWritten").number, static_cast<double>(size) / (1 << 20));

  const auto rates = RateRows();
  ASSERT_GE(rates.size(), 2u);  // the first checkpoint and the closing row
  for (size_t i = 0; i + 1 < rates.size(); ++i) {
    EXPECT_EQ(rates[i].descr, "SEQ 4MB Write");
    EXPECT_EQ(rates[i].ios % 10, 0);
    if (i > 0) {
      EXPECT_NE(rates[i].mbs, rates[i - 1].mbs) << "row " << i;
    }
  }
  EXPECT_DOUBLE_EQ(rates.back().mb_written, static_cast<double>(size) / (1 << 20));
  EXPECT_EQ(host.Caption(Cell::EnterpriseFileSize), FormatFixed(size / 1073741824.0L, 2));

  ASSERT_TRUE(DeleteBigFile(context));
  EXPECT_FALSE(fs::exists(BigFilePath(context)));
  EXPECT_EQ(host.Caption(Cell::EnterpriseFileSize), "<n/a>");
}

// "MiB/s avg (Seq)" is the writing's rate: bytes over the time the write
// loop measured (its closing row), not over a time that also holds the
// flush, the closing pause and the database rows.
TEST_F(EnterpriseTest, TheFillRateIsTheBytesOverTheWriteLoopsOwnTime) {
  ZV_MOUNT_OR_SKIP(512 << 20);
  settings.TestDrive = "/";
  EnduranceContext context = Context();
  ASSERT_TRUE(FillDriveAction(context));
  const auto rates = RateRows();
  ASSERT_FALSE(rates.empty());
  const auto number = [this](Cell cell) {
    std::string text = host.Caption(cell);
    std::erase(text, ',');
    return std::stod(text);
  };
  const double shown = number(Cell::EnterpriseMiBsSeq);
  EXPECT_NEAR(shown, rates.back().mbs, rates.back().mbs * 0.02);
  const double size_mib = static_cast<double>(fs::file_size(BigFilePath(context))) / (1 << 20);
  const double seconds = number(Cell::EnterpriseElapsed);
  // The elapsed display has two decimals: only a long enough fill tells.
  if (seconds >= 0.5) {
    EXPECT_NEAR(shown, size_mib / seconds, size_mib / seconds * 0.02);
  }
}

TEST_F(EnterpriseTest, AReadOnlyDriveRefusesTheFillAndStillCompletesItsRow) {
  ZV_MOUNT_OR_SKIP(16 << 20);
  fs::create_directory(folder);
  ASSERT_EQ(::mount(nullptr, scratch->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EnduranceContext context = Context();
  FillDriveAction(context);
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error creating testfile!"});
  const auto statuses = host.Statuses();
  EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                          [](const std::string& s) { return s.find("Read-only file system") != std::string::npos; }));
  const auto log = LogRows();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(Column(log[0], "MBWritten").number, 0);
  EXPECT_TRUE(RateRows().empty());
}

// A drive that refuses a write for another reason than a full disk ends the
// fill at once with that reason; it must never keep writing at one offset.
TEST_F(EnterpriseTest, AWriteRefusedForAnotherReasonEndsTheFillWithIt) {
  ZV_MOUNT_OR_SKIP(96 << 20);
  settings.TestDrive = "/";
  EnduranceContext context = Context();
  // Files may grow to 20 MiB: the 6th write of 4 MiB fails with EFBIG.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 20 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool filled = FillDriveAction(context);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(filled);
  ASSERT_FALSE(host.Statuses().empty());
  EXPECT_EQ(host.Statuses().back(), BigFilePath(context) + ": " + std::strerror(EFBIG));
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(BigFilePath(context))), 20 << 20);
  const auto log = LogRows();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_DOUBLE_EQ(Column(log[0], "MBWritten").number, 20);
}

TEST_F(EnterpriseTest, SkewedOffsetsFavourTheFirstQuarterOnFourKiBBoundaries) {
  BenchRandom random(4242);
  const int64_t range = 1'000'204'886'016;  // a 1 TB drive
  int first_quarter = 0;
  constexpr int kDraws = 100'000;
  for (int i = 0; i < kDraws; ++i) {
    const int64_t offset = SkewedOffset(random, range);
    ASSERT_EQ(offset % 4096, 0);
    ASSERT_GE(offset, 0);
    ASSERT_LT(offset, range);
    if (offset < range / 4) ++first_quarter;
  }
  // The even half of the draws lands there by the division, and a quarter
  // of the odd half by chance: 5/8 in all.
  EXPECT_NEAR(first_quarter / double(kDraws), 0.625, 0.01);
}

TEST_F(EnterpriseTest, RandomWritesNeedTheBigFileAndStayInsideIt) {
  ZV_MOUNT_OR_SKIP(32 << 20);
  EnduranceContext context = Context();
  EXPECT_FALSE(EnterpriseRandomWrite(context));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error!"});

  WriteFile(BigFilePath(context), 4 << 20);
  ASSERT_TRUE(EnterpriseRandomWrite(context));
  EXPECT_EQ(fs::file_size(BigFilePath(context)), 4u << 20);
  EXPECT_EQ(totals.EnterpriseFileSize, 4 << 20);
  EXPECT_GT(totals.EnterpriseMiBTotal, 0);
  for (const auto& row : RateRows()) {
    EXPECT_EQ(row.descr, "4K RW");
    EXPECT_EQ(row.ios % 500, 0);
  }
}

// Every write failing ends the random writes at the first one, with the
// reason, and nothing is counted: injected through the platform, and for
// real on a file system shut down under the open file.
TEST_F(EnterpriseTest, RandomWritesThatFailEndAtTheFirstWithTheReason) {
  {
    SCOPED_TRACE("injected");
    ZV_MOUNT_OR_SKIP(32 << 20);
    EnduranceContext context = Context();
    WriteFile(BigFilePath(context), 4 << 20);
    InjectWriteFailureAfter("/" + std::string(kBigFileName), 0);
    const bool written = EnterpriseRandomWrite(context);
    InjectWriteFailureAfter("", 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error!"});
    EXPECT_EQ(host.Statuses().back(), "Error! " + BigFilePath(context) + ": " + std::strerror(ENOSPC));
    EXPECT_EQ(totals.EnterpriseMiBTotal, 0);
    EXPECT_TRUE(RateRows().empty());
  }
  SCOPED_TRACE("shut down");
  if (std::system("command -v xfs_io >/dev/null") != 0) GTEST_SKIP() << "xfs_io (xfsprogs) is not installed here";
  ScratchMount disk = ScratchMount::LoopExt4(64 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  host = {};
  totals = {};
  UseDrive(disk.path());
  EnduranceContext context = Context();
  WriteFile(BigFilePath(context), 8 << 20);
  bool shut_down = false;
  host.on_pump = [&] {
    if (!shut_down) shut_down = std::system(("xfs_io -x -c shutdown " + disk.path()).c_str()) == 0;
  };
  EXPECT_FALSE(EnterpriseRandomWrite(context));
  host.on_pump = nullptr;
  ASSERT_TRUE(shut_down);
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error!"});
  EXPECT_EQ(host.Statuses().back(), "Error! " + BigFilePath(context) + ": " + std::strerror(EIO));
  EXPECT_EQ(totals.EnterpriseMiBTotal, 0);
}

TEST_F(EnterpriseTest, ARandomReadOfALoopDeviceOpensItReadOnly) {
  ScratchMount disk = ScratchMount::LoopExt4(64 << 20, 4096);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  EnduranceContext context = Context();
  settings.PhysicalDriveSize = int64_t{1} << 40;  // the drive under test is not the device read
  ASSERT_TRUE(EnterpriseRandomRead(context, disk.device()));
  EXPECT_EQ(totals.EnterpriseFileSize, 64 << 20);
  EXPECT_GT(totals.EnterpriseMiBTotal, 0);
  EXPECT_NE(host.Caption(Cell::EnterpriseMiBRead), "");
  for (const auto& row : RateRows()) EXPECT_EQ(row.descr, "4K PHD-RR");

  host = {};
  EXPECT_FALSE(EnterpriseRandomRead(context, "/dev/zv-no-such-disk"));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error!"});
  EXPECT_NE(host.Statuses().back().find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace zv::endurance
