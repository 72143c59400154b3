// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using CliRun = testing::CommandOutcome;

// Every sysinfo run here goes through testing::RunCli with Stderr::Discarded. That keeps
// diagnostics the tool may write to stderr out of the output that is parsed as JSON.
CliRun RunCli(const std::string& arguments) { return testing::RunCli(arguments, testing::Stderr::Discarded); }

TEST(SysinfoCommand, PrintsThePanelTextsAndBothReportsAsJson) {
  testing::TempDir data("zv-cli-sysinfo");
  const CliRun run = RunCli("--data-dir " + data.path() + " sysinfo --json");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto out = nlohmann::json::parse(run.output);
  EXPECT_EQ(out["EditionCaption"], "Professional Edition");
  const std::string memory = out["Memory"];
  // rfind(prefix, 0) == 0 is a starts-with test, and substr of the last 3 characters an ends-with
  // test. The memory text must therefore read "Memory : ... MB".
  EXPECT_EQ(memory.rfind("Memory : ", 0), 0u) << memory;
  EXPECT_EQ(memory.substr(memory.size() - 3), " MB");
  const std::string report = out["SystemInfo"]["Text"];
  EXPECT_EQ(report.rfind("OS type:\n ", 0), 0u) << report;
  EXPECT_NE(report.find("\nDrives:\n"), std::string::npos);
  // Inside the JSON, the report keeps a trailing carriage return. The plain-text test below shows
  // that the text output has none.
  EXPECT_EQ(report.back(), '\r');
  const std::string ram = out["SystemInfo"]["RAM"];
  EXPECT_EQ(ram.substr(ram.size() - 7), " KB RAM") << ram;
  const auto& details = out["CheckDrives"]["Details"];
  // Details must have exactly 13 entries, and the entry at index 3 must start with "Proc Name ".
  ASSERT_EQ(details.size(), 13u);
  EXPECT_EQ(details[3].get<std::string>().rfind("Proc Name ", 0), 0u);
  EXPECT_FALSE(out["CheckDrives"]["Drives"].empty()) << "the root filesystem at least";
}

// The plain form prints its sections under the headings "System Info" and "Check drives", with no
// '\r' anywhere.
TEST(SysinfoCommand, PlainTextHasNoCarriageReturns) {
  testing::TempDir data("zv-cli-sysinfo");
  const CliRun run = RunCli("--data-dir " + data.path() + " sysinfo");
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
  EXPECT_NE(run.output.find("System Info\nOS type:\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nCheck drives\n"), std::string::npos);
}

}  // namespace
}  // namespace zv
