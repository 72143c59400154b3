// zavodaz-cli workbench, run as a user runs it, on a folder in /dev/shm.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_runner.h"
#include "support/temp_dir.h"
#include "support/text_pattern.h"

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
  const Outcome run = Run("workbench read --qd 2 --block 8K --ms 1000 --json");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const nlohmann::json j = nlohmann::json::parse(run.output);
  EXPECT_EQ(j["ReadWriteMix"], "Read");
  EXPECT_EQ(j["QD"], 2);
  EXPECT_EQ(j["BlockSize"], 8192);
  EXPECT_GT(j["IOPS"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(j["MB_read"].get<double>(), j["Bytes"].get<double>() / (1 << 20));
  EXPECT_GE(j["RunTime_ms"].get<double>(), 2 * 1000);
  EXPECT_EQ(j["complete"], true);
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
  const Outcome run = Run("workbench mixed --qd 3 --ms 1000");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("3 threads\n4096 test\nEach thread running for up to 1 seconds\nPlease wait...\n"),
            std::string::npos);
  std::vector<std::string> lines;
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto count = [&](const char* pattern) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return zv::testing::MatchesNumberPattern(line, pattern); });
  };
  EXPECT_EQ(count("Reads {}\t{2}"), 2);
  EXPECT_EQ(count("Writes {}\t{2}"), 1);
  EXPECT_EQ(count("Min acc. {5}ms"), 1);
  EXPECT_EQ(count("{2}MB read / {}"), 1);
  EXPECT_EQ(count("Avg.access time (response time) {3} ms"), 1);
  EXPECT_EQ(count("{3}MB/s (thread) - {3}MB/s total"), 1);
}

TEST_F(WorkbenchCommand, OptionsOutsideTheWindowsChoicesAreUsageErrors) {
  for (const char* arguments : {"workbench read --qd 0", "workbench read --qd 129", "workbench mixed --qd 1",
                                "workbench write --block 2K", "workbench sideways", "workbench read --ms 0"}) {
    EXPECT_EQ(Run(arguments).exit_code, 2) << arguments;
  }
  // --ms has the range of the run-length setting it stands in for.
  for (const char* arguments : {"workbench read --ms 0", "workbench write --ms 60001", "workbench mixed --ms 999"}) {
    const Outcome run = zv::testing::RunCli("--data-dir " + data.path() + " " + arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments;
    EXPECT_NE(run.output.find("takes 1000 to 60000 ms"), std::string::npos) << run.output;
    EXPECT_LT(run.output.size(), 200u) << run.output;
  }
}

}  // namespace
