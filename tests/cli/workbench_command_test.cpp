// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli workbench, run as a user runs it, on a folder in /dev/shm.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_runner.h"
#include "support/io_uring_refusal.h"
#include "support/temp_dir.h"
#include "support/text_pattern.h"

namespace {

using Outcome = zv::testing::CommandOutcome;

// gtest builds a new fixture for every TEST_F, so each test gets its own empty data and drive
// folders. Run adds --quiet and both folders in front of the given arguments, and discards stderr
// so that --json output parses.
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
  // --block 8K must come back as a BlockSize of 8192 bytes.
  const Outcome run = Run("workbench read --qd 2 --block 8K --ms 1000 --json");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const nlohmann::json j = nlohmann::json::parse(run.output);
  EXPECT_EQ(j["ReadWriteMix"], "Read");
  EXPECT_EQ(j["QD"], 2);
  EXPECT_EQ(j["BlockSize"], 8192);
  EXPECT_GT(j["IOPS"].get<double>(), 0);
  // MB_read must be exactly Bytes divided by 1048576 (2^20), which means mebibytes.
  EXPECT_DOUBLE_EQ(j["MB_read"].get<double>(), j["Bytes"].get<double>() / (1 << 20));
  // RunTime_ms must reach QD × --ms, here 2 × 1000 = 2000.
  EXPECT_GE(j["RunTime_ms"].get<double>(), 2 * 1000);
  EXPECT_EQ(j["complete"], true);
  // The response times must not decrease from the minimum through p50, p99 and p99.99 to the
  // maximum.
  const double min = j["RespTime_Min_ms"], p50 = j["RespTime_p50_ms"], p99 = j["RespTime_p99_ms"],
               p99_99 = j["RespTime_p99_99_ms"], max = j["RespTime_Max_ms"];
  EXPECT_LE(min, p50);
  EXPECT_LE(p50, p99);
  EXPECT_LE(p99, p99_99);
  EXPECT_LE(p99_99, max);
  // The first two Log lines hold the thread count and the block size in bytes.
  EXPECT_EQ(j["Log"][0], "2 threads");
  EXPECT_EQ(j["Log"][1], "8192 test");
}

// The run's IOPS of each whole second, and the notes the plausibility rules
// give it: on /dev/shm, memory speed, in the JSON and below the text.
TEST_F(WorkbenchCommand, ARunCarriesItsPerSecondIopsAndItsNotes) {
  // No --block is given, so the note id below is expected to name 4k. Three seconds leave at least
  // one whole second in which both workers ran.
  const Outcome json = Run("workbench read --qd 2 --ms 3000 --json");
  ASSERT_EQ(json.exit_code, 0) << json.output;
  const nlohmann::json j = nlohmann::json::parse(json.output);
  ASSERT_TRUE(j["IopsPerSecond"].is_array()) << j;
  EXPECT_FALSE(j["IopsPerSecond"].empty()) << "a run of three seconds has a whole second with both workers";
  for (const auto& iops : j["IopsPerSecond"]) EXPECT_GT(iops.get<double>(), 0);
  ASSERT_TRUE(j["notes"].is_array());
  // The note is matched as a whole object, so its id, code, test name and text must all be as
  // written.
  const nlohmann::json ram = {{"id", "workbench-read-4k-qd2"},
                              {"code", "ram-backed"},
                              {"test", "IO - Threaded QD (Random Read)"},
                              {"text", "figures are memory speed, not a drive's"}};
  EXPECT_NE(std::find(j["notes"].begin(), j["notes"].end(), ram), j["notes"].end()) << j["notes"];

  const Outcome text = Run("workbench read --qd 2 --ms 1000");
  ASSERT_EQ(text.exit_code, 0) << text.output;
  std::istringstream lines(text.output);
  std::string iops_line;
  // Each line that starts with "IOPS " replaces the one before it, so the last such line is the
  // one checked.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("IOPS ")) iops_line = line;
  // The figure on that line must be followed by the note marker [1], and the note's text must
  // appear on its own line prefixed with [1].
  EXPECT_TRUE(zv::testing::MatchesNumberPattern(iops_line, "IOPS {2}  [1]")) << text.output;
  EXPECT_NE(text.output.find("\n[1] figures are memory speed, not a drive's\n"), std::string::npos) << text.output;
}

TEST_F(WorkbenchCommand, MixedRunPrintsTheWindowsLogAndLabels) {
  const Outcome run = Run("workbench mixed --qd 3 --ms 1000");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // In the log, --ms 1000 shows as "up to 1 seconds", and the mixed run with --qd 3 reports 3
  // threads.
  EXPECT_NE(run.output.find("3 threads\n4096 test\nEach thread running for up to 1 seconds\nPlease wait...\n"),
            std::string::npos);
  std::vector<std::string> lines;
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // count returns how many output lines match a pattern of MatchesNumberPattern. The expectations
  // that follow fix the number of Reads, Writes, timing and throughput lines.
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
  // Each of these must be refused with exit code 2: a queue depth of 0 or 129, --qd 1 for a mixed
  // run (which the mixed test above runs at 3), a 2K block, an unknown mode, --ms 0 and an unknown
  // engine.
  for (const char* arguments : {"workbench read --qd 0", "workbench read --qd 129", "workbench mixed --qd 1",
                                "workbench write --block 2K", "workbench sideways", "workbench read --ms 0",
                                "workbench read --engine aio"}) {
    EXPECT_EQ(Run(arguments).exit_code, 2) << arguments;
  }
  // --ms has the range of the run-length setting it stands in for.
  for (const char* arguments : {"workbench read --ms 0", "workbench write --ms 60001", "workbench mixed --ms 999"}) {
    // These runs go without Run, so neither --quiet nor a --drive is given. The message must still
    // name the range 1000..60000, and the output must stay under 200 characters.
    const Outcome run = zv::testing::RunCli("--data-dir " + data.path() + " " + arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments;
    EXPECT_NE(run.output.find("takes 1000 to 60000 ms"), std::string::npos) << run.output;
    EXPECT_LT(run.output.size(), 200u) << run.output;
  }
}

// The io_uring engine prints what the defined engine prints, under the same
// keys, with its own start line.
TEST_F(WorkbenchCommand, TheIoUringEngineGivesTheSameJson) {
  const Outcome threads = Run("workbench read --qd 4 --ms 1000 --json");
  const Outcome ring = Run("workbench read --qd 4 --ms 1000 --json --engine io_uring");
  ASSERT_EQ(threads.exit_code, 0) << threads.output;
  ASSERT_EQ(ring.exit_code, 0) << ring.output;
  // items() walks the object's keys in the order nlohmann::json keeps them, which is sorted by
  // default. Equal key lists therefore mean both engines print the same set of keys.
  const nlohmann::json a = nlohmann::json::parse(threads.output), b = nlohmann::json::parse(ring.output);
  std::vector<std::string> keys_a, keys_b;
  for (const auto& [key, value] : a.items()) keys_a.push_back(key);
  for (const auto& [key, value] : b.items()) keys_b.push_back(key);
  EXPECT_EQ(keys_a, keys_b);
  EXPECT_EQ(b["QD"], 4);
  EXPECT_EQ(b["Log"][0], "4 requests in flight from one thread (io_uring)");
  EXPECT_GT(b["IOPS"].get<double>(), 0);
  // io_uring runs on one thread, yet RunTime_ms must still reach QD × --ms, 4 × 1000 here, just as
  // with four threads.
  EXPECT_GE(b["RunTime_ms"].get<double>(), 4 * 1000);
  EXPECT_DOUBLE_EQ(b["MB_read"].get<double>(), b["Bytes"].get<double>() / (1 << 20));
}

// Under a policy that refuses io_uring, --engine io_uring fails and says
// why; --engine auto says so and runs the defined engine.
TEST_F(WorkbenchCommand, RefusedIoUringFailsOrFallsBackWhenAsked) {
  // The common options are written out here rather than going through Run, so no --quiet is given.
  const std::string common = "--data-dir " + data.path() + " --drive " + drive.path() + " workbench read --qd 2 --ms 1000 ";
  // The filter answers io_uring with EPERM, and the message then carries the standard text for
  // EPERM. An exit code of 125 from the helper means it could not set a filter, so the test is
  // skipped.
  const Outcome refused = zv::testing::RunCliRefusingIoUring(common + "--engine io_uring --json", EPERM);
  if (refused.exit_code == 125) GTEST_SKIP() << "seccomp filters are not available here";
  // This is a failure of the run, exit code 1, not a usage error. The JSON is still printed, with
  // complete set to false.
  EXPECT_EQ(refused.exit_code, 1) << refused.output;
  const std::string cause = "The io_uring engine can't run here: io_uring setup: Operation not permitted";
  EXPECT_NE(refused.output.find(cause), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("\"complete\": false"), std::string::npos) << refused.output;

  // This time the filter answers with ENOSYS. auto must print the cause and the fallback notice,
  // then run with threads, as "2 threads" shows, and succeed.
  const Outcome fell_back = zv::testing::RunCliRefusingIoUring(common + "--engine auto", ENOSYS);
  EXPECT_EQ(fell_back.exit_code, 0) << fell_back.output;
  EXPECT_NE(fell_back.output.find("io_uring setup: Function not implemented"), std::string::npos) << fell_back.output;
  EXPECT_NE(fell_back.output.find("running the threads engine instead."), std::string::npos) << fell_back.output;
  EXPECT_NE(fell_back.output.find("2 threads\n"), std::string::npos) << fell_back.output;

  // Where io_uring works, auto takes it.
  const Outcome allowed = Run("workbench read --qd 2 --ms 1000 --engine auto");
  EXPECT_EQ(allowed.exit_code, 0) << allowed.output;
  EXPECT_NE(allowed.output.find("2 requests in flight from one thread (io_uring)"), std::string::npos) << allowed.output;
}

}  // namespace
