// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's conventions, as a user and a script meet them: common
// options on either side of the subcommand, typos answered with the name
// meant, -V, help that names what a value means, empty or malformed values
// refused as usage errors, output that cannot be written failing the
// command, and long work printing its progress where stderr is no terminal.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "core/compression_levels.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using Outcome = testing::CommandOutcome;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliConventions : public ::testing::Test {
 protected:
  Outcome Cli(const std::string& arguments) { return testing::RunCli(arguments); }
  // stdout into `target`, stderr captured.
  Outcome CliWithOutputTo(const std::string& arguments, const std::string& target) {
    return testing::RunCommand("(" + std::string(ZV_CLI_PATH) + " " + arguments + " 2>&1 >" + target + ")");
  }

  testing::TempDir data{"zv-cli-conventions"};
};

TEST_F(CliConventions, CommonOptionsStandOnEitherSideOfTheSubcommand) {
  const std::string d = data.path();
  struct Case {
    std::string arguments;
    int exit_code;
    const char* says;
  };
  const Case cases[] = {
      {"history --data-dir " + d + " --json", 0, "["},
      {"--data-dir " + d + " history --json", 0, "["},
      {"endurance log --json --data-dir " + d, 0, "["},
      // Refused by the options' own checks, whichever side they stand on:
      // proof that the subcommand handed them on.
      {"run --size 1.5 --data-dir " + d, 2, "1.5 is not a test size"},
      {"run --size 1 --drive /zv-no-such-folder --data-dir " + d, 2, "--drive /zv-no-such-folder: no such folder"},
      {"--drive /zv-no-such-folder run --size 1 --data-dir " + d, 2, "--drive /zv-no-such-folder: no such folder"},
      {"endurance run --compression 9 --data-dir " + d, 2, "9 is not a whole number from 0 to 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = Cli(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_TRUE(Contains(run.output, c.says)) << run.output;
  }
}

TEST_F(CliConventions, AnUnknownWordIsNamedWithTheOneMeant) {
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"histroy", "unknown command 'histroy'; did you mean 'history'?"},
      {"wrokbench read", "did you mean 'workbench'?"},
      {"settings shwo", "unknown command 'shwo' for 'settings'; did you mean 'show'?"},
      {"endurance rnu", "did you mean 'run'?"},
      {"run --szie 1", "unknown option '--szie' for 'run'; did you mean '--size'?"},
      {"--jsno explain", "did you mean '--json'?"},
      {"--dirve /tmp drives", "did you mean '--drive'?"},
      {"workbench read --qdd 4", "did you mean '--qd'?"},
      // Nothing near enough: named, with no guess.
      {"frobnicate", "unknown command 'frobnicate'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = Cli(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, c.says)) << run.output;
    EXPECT_FALSE(Contains(run.output, "A subcommand is required")) << run.output;
  }
}

TEST_F(CliConventions, ShortVersionFlagAndHelp) {
  const Outcome shortened = Cli("-V");
  const Outcome full = Cli("--version");
  EXPECT_EQ(shortened.exit_code, 0);
  EXPECT_EQ(shortened.output, full.output);
  EXPECT_EQ(shortened.output.rfind("zavodaz-cli ", 0), 0u) << shortened.output;

  const Outcome help = Cli("--help");
  ASSERT_EQ(help.exit_code, 0);
  // The compression help names every level as the settings show it.
  const std::string compression = help.output.substr(help.output.find("--compression"));
  const std::string line = compression.substr(0, compression.find('\n'));
  for (int level = 0; level < kCompressionLevelCount; ++level)
    EXPECT_TRUE(Contains(line, std::to_string(level) + " " + std::string(CompressionLevelNames[static_cast<size_t>(level)])))
        << line;
  // The benchmark leads the commands.
  const size_t commands = help.output.find("Subcommands:\n");
  ASSERT_NE(commands, std::string::npos);
  EXPECT_EQ(help.output.substr(commands + 13, 6), "  run ") << help.output;
}

TEST_F(CliConventions, EmptyOrMalformedValuesAreUsageErrorsThatSayWhy) {
  testing::TempDir cwd("zv-cli-cwd");
  const std::string d = data.path();
  struct Case {
    std::string arguments;
    const char* says;
  };
  const Case cases[] = {
      {"--drive '' run", "--drive: the value is empty"},
      {"run --drive ''", "--drive: the value is empty"},
      {"--data-dir '' history", "--data-dir: the value is empty"},
      {"wmi ''", "the query is empty"},
      {"enterprise read --device ''", "--device: the value is empty"},
      {"endurance export ''", "the value is empty"},
      {"endurance export /", "/ is a folder; name the file to write"},
      {"endurance export " + d, "is a folder"},
      {"scan ''", "DIR: the value is empty"},
      {"--size 1.5 run", "the sizes are 1, 2, 3, 4, 8, 12, 16 or 32 GiB"},
      {"--compression -1 run", "-1 is not a whole number from 0 to 5"},
      {"iometer import --cpu -1 results.csv", "--cpu: -1 is not a whole number of 0 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string data_dir = Contains(c.arguments, "--data-dir") ? "" : "--data-dir " + d + " ";
    const Outcome run = testing::RunCommand("cd " + cwd.path() + " && " + ZV_CLI_PATH + " " + data_dir + c.arguments);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, c.says)) << run.output;
    EXPECT_TRUE(Contains(run.output, "error: ")) << run.output;
    EXPECT_LT(run.output.size(), 300u) << "a bound printed in full:\n" << run.output;
  }
  // Nothing fell back to the defaults: no store, no test folder.
  EXPECT_FALSE(std::filesystem::exists(d + "/DATA"));
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

TEST_F(CliConventions, OutputThatCannotBeWrittenFailsTheCommand) {
  const std::string d = "--data-dir " + data.path() + " ";
  for (const std::string& arguments : {d + "history --json", d + "sysinfo --json", d + "sysinfo", d + "explain --json",
                                       d + "settings show --json", d + "endurance log", std::string("--help"),
                                       std::string("-V")}) {
    SCOPED_TRACE(arguments);
    const Outcome full = CliWithOutputTo(arguments, "/dev/full");
    EXPECT_EQ(full.exit_code, 1) << full.output;
    EXPECT_TRUE(Contains(full.output, "the output could not be written")) << full.output;
    EXPECT_EQ(CliWithOutputTo(arguments, "/dev/null").exit_code, 0);
  }
}

// Where stderr is no terminal, a long action prints its progress line whole
// once an interval (shortened here through the documented variable): the
// benchmark and a workbench run among them, which printed nothing.
TEST_F(CliConventions, LongWorkPrintsItsProgressWithoutATerminal) {
  testing::ScratchMount drive = testing::ScratchMount::Tmpfs(3ULL << 30);
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  const std::string common = std::string(ZV_CLI_PATH) + " --data-dir " + data.path() + " --drive " + drive.path() + " ";
  ASSERT_EQ(testing::RunCommand(common + "settings set def_bench_RR_ms=1000 def_bench_RW_ms=1000").exit_code, 0);
  struct Case {
    const char* arguments;
    const char* line;  // a part of a progress line
  };
  const Case cases[] = {
      {"workbench read --qd 2 --ms 3000 --json", "s of at most 3.0 s"},
      {"run --json", "s of at most 15.0 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = testing::RunCommand("ZAVODAZ_PROGRESS_SECONDS=1 " + common + c.arguments);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const size_t at = run.output.find(c.line);
    ASSERT_NE(at, std::string::npos) << run.output;
    const size_t begin = run.output.rfind('\n', at) + 1;
    const std::string line = run.output.substr(begin, run.output.find('\n', at) - begin);
    // A whole line, not one rewritten in place.
    EXPECT_FALSE(Contains(line, "\r")) << line;
    EXPECT_FALSE(Contains(line, "\033[")) << line;
  }
  const Outcome full = testing::RunCommand("(" + common + "workbench read --qd 1 --ms 1000 --json 2>&1 >/dev/full)");
  EXPECT_EQ(full.exit_code, 1) << full.output;
}

// The system texts that the window's inventory pass reads, read by sysinfo
// alone: where wmi on this machine has a value, sysinfo shows it.
TEST_F(CliConventions, SysinfoShowsWhatWmiHas) {
  const Outcome sysinfo = Cli("--data-dir " + data.path() + " sysinfo --json");
  ASSERT_EQ(sysinfo.exit_code, 0) << sysinfo.output;
  const nlohmann::json texts = nlohmann::json::parse(sysinfo.output.substr(sysinfo.output.find('{')));
  const auto wmi = [this](const char* wmi_class) {
    const Outcome answer = testing::RunCli(std::string("wmi \"SELECT * FROM ") + wmi_class + "\" --json",
                                           testing::Stderr::Discarded);
    const nlohmann::json out = nlohmann::json::parse(answer.output);
    return out["instances"].empty() ? nlohmann::json::object() : out["instances"][0];
  };
  struct Case {
    const char* text;
    const char* wmi_class;
    const char* property;
  };
  const Case cases[] = {
      {"OsDescription", "Win32_OperatingSystem", "Caption"},
      {"OsDescription", "Win32_OperatingSystem", "BuildNumber"},
      {"BoardProduct", "Win32_BaseBoard", "Product"},
      {"BiosVersion", "Win32_BIOS", "SMBIOSBIOSVersion"},
      {"CpuSocket", "Win32_Processor", "SocketDesignation"},
      {"CpuCores", "Win32_Processor", "NumberOfCores"},
      {"CpuCores", "Win32_Processor", "NumberOfLogicalProcessors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.property);
    const std::string text = texts[c.text];
    EXPECT_NE(text, "N/A");
    const nlohmann::json instance = wmi(c.wmi_class);
    if (!instance.contains(c.property) || instance[c.property] == "NULL") continue;
    EXPECT_TRUE(Contains(text, instance[c.property].get<std::string>())) << text;
  }
}

}  // namespace
}  // namespace zv
