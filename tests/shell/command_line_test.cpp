// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <regex>

#include "shell/command_line.h"

namespace zv {
namespace {

// Checks command-line parsing against tables of argument lists, each row replayed through the real
// functions with SCOPED_TRACE naming the row that fails. The first test reads window settings: it
// calls ReadCommandLine and then ApplyFirstArgument on a fresh RunSettings and compares the
// enterprise flag, the developer flag and MaxQD. Its rows show that "/ENT" matches in any letter
// case, inside any argument and at any position. "A" and a queue depth count only as the whole
// first argument. The second test checks chart export options, and the third checks the help and
// version requests and the text printed for them.
TEST(CommandLine, EnterpriseDeveloperAndQueueDepthRules) {
  // One row: the argument list and the flags and queue depth expected after both reads. 64 is the
  // depth for any row that gives no listed depth, e.g. "512" or "96 ".
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool enterprise;
    bool developer;
    int max_qd;
  } cases[] = {
      {"no arguments", {}, false, false, 64},
      {"/ent in lower case inside a third argument", {"x", "y", "abc/entxyz"}, true, false, 64},
      {"/ENT as the first argument", {"/ENT"}, true, false, 64},
      {"lower-case a", {"a"}, false, false, 64},
      {"A", {"A"}, false, true, 64},
      {"only the first argument is compared", {"A", "96"}, false, true, 64},
      {"96", {"96"}, false, false, 96},
      {"128", {"128"}, false, false, 128},
      {"256 with /Ent after it", {"256", "/Ent"}, true, false, 256},
      {"unlisted depth", {"512"}, false, false, 64},
      {"depth with a blank", {"96 "}, false, false, 64},
      {"depth as second argument", {"x", "128"}, false, false, 64},
      {"A joined to /ENT is not A", {"A/ENT"}, true, false, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new RunSettings for each row, so flags set by an earlier row cannot carry into the next.
    RunSettings settings;
    ReadCommandLine(settings, c.arguments);
    // Runs after ReadCommandLine on the same settings. Rows such as {"A", "96"} show that it looks
    // only at the first argument.
    ApplyFirstArgument(settings, c.arguments);
    EXPECT_EQ(settings.EnterpriseMode, c.enterprise);
    EXPECT_EQ(settings.DeveloperMode, c.developer);
    EXPECT_EQ(settings.MaxQD, c.max_qd);
  }
}

// The window's own arguments never start an export, and an export reads
// only its own options.
TEST(CommandLine, ChartExportArguments) {
  using charts::HistoryChart;
  // The expected export parse. The chart, png and drive are checked only when the row expects an
  // export to be requested.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool requested;
    bool usage_error;
    HistoryChart chart;
    const char* png;
    const char* drive;
  } cases[] = {
      {"no arguments", {}, false, false, HistoryChart::Points, "", ""},
      {"the window's arguments", {"A", "/ENT"}, false, false, HistoryChart::Points, "", ""},
      {"a queue depth", {"256"}, false, false, HistoryChart::Points, "", ""},
      {"--help alone is the window's", {"--help"}, false, false, HistoryChart::Points, "", ""},
      {"a --png without an export", {"--png", "x.png"}, false, false, HistoryChart::Points, "", ""},
      {"points", {"--export-chart", "points", "--png", "p.png"}, true, false, HistoryChart::Points, "p.png", ""},
      {"mbs with a drive", {"--export-chart", "mbs", "--png", "m.png", "--drive", "Samsung SSD"}, true, false,
       HistoryChart::Mbs, "m.png", "Samsung SSD"},
      {"options in any order, with =", {"--drive=/mnt/ram", "--png=a b.png", "--export-chart=points"}, true, false,
       HistoryChart::Points, "a b.png", "/mnt/ram"},
      {"radar", {"--png", "r.png", "--export-chart", "radar"}, true, false, HistoryChart::Radar, "r.png", ""},
      {"radar with a drive", {"--export-chart", "radar", "--png", "r.png", "--drive", "X"}, true, true,
       HistoryChart::Radar, "r.png", "X"},
      {"unknown chart", {"--export-chart", "pie", "--png", "p.png"}, true, true, HistoryChart::Points, "p.png", ""},
      {"no chart", {"--png", "p.png", "--export-chart"}, true, true, HistoryChart::Points, "p.png", ""},
      {"no --png", {"--export-chart", "points"}, true, true, HistoryChart::Points, "", ""},
      {"empty --png", {"--export-chart", "points", "--png="}, true, true, HistoryChart::Points, "", ""},
      {"empty --drive", {"--export-chart", "points", "--png", "p", "--drive", ""}, true, true,
       HistoryChart::Points, "p", ""},
      {"twice", {"--export-chart", "points", "--export-chart", "mbs", "--png", "p"}, true, true,
       HistoryChart::Mbs, "p", ""},
      {"a window argument beside it", {"A", "--export-chart", "points", "--png", "p"}, true, true,
       HistoryChart::Points, "p", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChartExportArguments parsed = ReadChartExportArguments(c.arguments);
    EXPECT_EQ(parsed.requested, c.requested);
    // A non-empty usage_error means the options were rejected. It is printed on failure so the
    // message can be read.
    EXPECT_EQ(!parsed.usage_error.empty(), c.usage_error) << parsed.usage_error;
    // No row here asks for help, so help must stay false even when the options are rejected.
    EXPECT_FALSE(parsed.help);
    // Without --export-chart, other options such as "--png x.png" leave the request unchecked,
    // because it was never made.
    if (!c.requested) continue;
    EXPECT_EQ(parsed.request.chart, c.chart);
    EXPECT_EQ(parsed.request.png, c.png);
    EXPECT_EQ(parsed.request.drive, c.drive);
  }
  // A help flag before or after --export-chart makes the whole parse a help request, even beside
  // an unknown chart such as "pie".
  for (const std::vector<std::string>& help :
       {std::vector<std::string>{"--export-chart", "--help"}, {"-h", "--export-chart=pie"}}) {
    const ChartExportArguments parsed = ReadChartExportArguments(help);
    EXPECT_TRUE(parsed.requested);
    EXPECT_TRUE(parsed.help);
  }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(WindowInformationTest, HelpAndVersionPrintWithoutTakingTheWindowsOwnArguments) {
  struct Case {
    std::vector<std::string> arguments;
    InformationRequest request;
  };
  // The window's own arguments do not block help or version. A --help after --export-chart belongs
  // to the export, and "--helpme" does not count as --help.
  const Case cases[] = {
      {{}, InformationRequest::None},
      {{"A"}, InformationRequest::None},
      {{"96", "/ent"}, InformationRequest::None},
      {{"--help"}, InformationRequest::Help},
      {{"A", "-h"}, InformationRequest::Help},
      {{"--version"}, InformationRequest::Version},
      {{"/ENT", "--version"}, InformationRequest::Version},
      // A chart export answers its own --help with its own usage.
      {{"--export-chart", "points", "--help"}, InformationRequest::None},
      {{"--helpme"}, InformationRequest::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(ReadInformationRequest(c.arguments), c.request);
  }
  const std::string version = InformationText(InformationRequest::Version, "6.4.2");
  // Only the Qt version passed in is fixed text. The program's version, engine number and build
  // date are matched by digit patterns.
  EXPECT_TRUE(std::regex_match(
      version, std::regex("zavodaz [0-9.]+ \\(engine [0-9]+\\), Qt 6\\.4\\.2, built [0-9]{4}-[0-9]{2}-[0-9]{2}\n")))
      << version;
  const std::string help = InformationText(InformationRequest::Help, "6.4.2");
  // The help text must name each of these arguments.
  for (const char* argument : {"/ENT", "96", "--export-chart", "--version"}) {
    EXPECT_NE(help.find(argument), std::string::npos) << argument;
  }
  // With no request there is nothing to print.
  EXPECT_EQ(InformationText(InformationRequest::None, "6.4.2"), "");
}

}  // namespace
}  // namespace zv
