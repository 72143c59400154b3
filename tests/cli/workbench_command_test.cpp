// zavodaz-cli workbench, run as a user runs it, on a folder in /dev/shm.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace {

using Outcome = zv::testing::CommandOutcome;

class WorkbenchCommand : public ::testing::Test {
 protected:
  Outcome Run(const std::string& arguments) {
    return zv::testing::RunCli("--quiet --data-dir " + data.path() + " --drive " + drive.path() + " " + arguments,
                               zv::testing::Stderr::Discarded);
  }

  zv::testing::TempDir data{"zv-cli-data"};
  zv::testing::TempDir drive{"zv-cli-drive"};
};

TEST_F(WorkbenchCommand, ReadRunPrintsTotalsAndPercentilesAsJson) {
  const Outcome run = Run("workbench read --qd 2 --block 8K --ms 300 --json");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const nlohmann::json j = nlohmann::json::parse(run.output);
  EXPECT_EQ(j["ReadWriteMix"], "Read");
  EXPECT_EQ(j["QD"], 2);
  EXPECT_EQ(j["BlockSize"], 8192);
  EXPECT_GT(j["IOPS"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(j["MB_read"].get<double>(), j["Bytes"].get<double>() / (1 << 20));
  EXPECT_GE(j["RunTime_ms"].get<double>(), 2 * 300);
  const double min = j["RespTime_Min_ms"], p50 = j["RespTime_p50_ms"], p99 = j["RespTime_p99_ms"],
               p99_99 = j["RespTime_p99_99_ms"], max = j["RespTime_Max_ms"];
  EXPECT_LE(min, p50);
  EXPECT_LE(p50, p99);
  EXPECT_LE(p99, p99_99);
  EXPECT_LE(p99_99, max);
  EXPECT_EQ(j["Log"][0], "2 threads");
  EXPECT_EQ(j["Log"][1], "8192 test");
}

TEST_F(WorkbenchCommand, MixedRunPrintsTheWindowsLogAndLabels) {
  const Outcome run = Run("workbench mixed --qd 3 --ms 300");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Each line pattern ends in a lookahead, so adjacent matching lines all count.
  const auto count = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), re), std::sregex_iterator());
  };
  EXPECT_EQ(count(R"((^|\n)3 threads\n4096 test\nEach thread running for up to 0\.3 seconds\nPlease wait\.\.\.\n)"), 1);
  EXPECT_EQ(count(R"(\nReads \d+\t[\d,]+\.\d\d(?=\n))"), 2);
  EXPECT_EQ(count(R"(\nWrites \d+\t[\d,]+\.\d\d(?=\n))"), 1);
  EXPECT_EQ(count(R"(\nMin acc\. [\d,]+\.\d{5}ms(?=\n))"), 1);
  EXPECT_EQ(count(R"(\n[\d,]+\.\d\dMB read / \d+(?=\n))"), 1);
  EXPECT_EQ(count(R"(\nAvg\.access time \(response time\) [\d,]+\.\d{3} ms(?=\n))"), 1);
  EXPECT_EQ(count(R"(\n[\d,]+\.\d{3}MB/s \(thread\) - [\d,]+\.\d{3}MB/s total(?=\n))"), 1);
}

TEST_F(WorkbenchCommand, OptionsOutsideTheWindowsChoicesAreUsageErrors) {
  for (const char* arguments : {"workbench read --qd 0", "workbench read --qd 129", "workbench mixed --qd 1",
                                "workbench write --block 2K", "workbench sideways", "workbench read --ms 0"}) {
    EXPECT_EQ(Run(arguments).exit_code, 2) << arguments;
  }
}

}  // namespace
