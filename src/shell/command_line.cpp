// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <algorithm>

#include "version.h"

namespace zv {

// Sets EnterpriseMode when any argument contains "/ENT" once its letters are upper-cased, so
// "/ent", "x/Ent" and "/ENTER" all count. It never clears the flag and touches no other setting.
void ReadCommandLine(RunSettings& settings, const std::vector<std::string>& arguments) {
  // Taken by value, so each argument is upper-cased in a copy and the caller's vector stays as
  // given.
  for (std::string argument : arguments) {
    // Only ASCII a to z are raised; every other byte, including those of multibyte UTF-8
    // characters, passes through unchanged.
    std::transform(argument.begin(), argument.end(), argument.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (argument.find("/ENT") != std::string::npos) settings.EnterpriseMode = true;
  }
}

// Reads only the first argument, compared whole and case-sensitively: "a", "A " or "96x" change
// nothing. Any other value leaves DeveloperMode and MaxQD as they were.
void ApplyFirstArgument(RunSettings& settings, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  const std::string& first = arguments.front();
  if (first == "A") {
    settings.DeveloperMode = true;
  } else if (first == "96") {
    settings.MaxQD = 96;
  } else if (first == "128") {
    settings.MaxQD = 128;
  } else if (first == "256") {
    settings.MaxQD = 256;
  }
}

}  // namespace zv

namespace zv {
namespace {

// True for the bare option or for "name=value". rfind at position 0 is a prefix test, so
// "--pngfile" does not count as "--png".
bool IsOption(const std::string& argument, const std::string& name) {
  return argument == name || argument.rfind(name + "=", 0) == 0;
}

}  // namespace

ChartExportArguments ReadChartExportArguments(const std::vector<std::string>& arguments) {
  ChartExportArguments parsed;
  parsed.requested = std::any_of(arguments.begin(), arguments.end(),
                                 [](const std::string& argument) { return IsOption(argument, "--export-chart"); });
  if (!parsed.requested) return parsed;
  // Help takes precedence over every other check: with -h or --help present, no usage error is
  // collected and no request is filled.
  parsed.help = std::any_of(arguments.begin(), arguments.end(),
                            [](const std::string& argument) { return argument == "-h" || argument == "--help"; });
  if (parsed.help) return parsed;
  std::optional<std::string> chart, png, drive;
  // Keeps only the first fault, so the message names the earliest problem while parsing goes on.
  const auto fail = [&parsed](std::string why) {
    if (parsed.usage_error.empty()) parsed.usage_error = std::move(why);
  };
  // Each argument must be one of the three options. Its value follows '=' or is the next argument,
  // which is consumed even when it looks like an option: "--png --drive" takes "--drive" as the
  // file name.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::optional<std::string>* target = IsOption(argument, "--export-chart") ? &chart
                                         : IsOption(argument, "--png")        ? &png
                                         : IsOption(argument, "--drive")      ? &drive
                                                                              : nullptr;
    if (target == nullptr) {
      fail("unknown argument \"" + argument + "\"");
      continue;
    }
    // find picks the first '=', so "--png=a=b" gives the name "--png" and the value "a=b".
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      fail(name + " needs a value");
      continue;
    }
    // A repeated option is reported, but the later value still replaces the earlier one.
    if (*target) fail(name + " is given twice");
    *target = value;
  }
  // An unset chart equals no literal and falls to the error branch. When "--export-chart" ends the
  // line, the earlier "needs a value" fault is the one kept.
  if (chart == "points") {
    parsed.request.chart = charts::HistoryChart::Points;
  } else if (chart == "mbs") {
    parsed.request.chart = charts::HistoryChart::Mbs;
  } else if (chart == "radar") {
    parsed.request.chart = charts::HistoryChart::Radar;
    if (drive) fail("--drive does not apply to the radar chart: it shows the newest run of any drive");
  } else {
    fail("--export-chart takes points, mbs or radar, not \"" + chart.value_or("") + "\"");
  }
  // Catches both an absent --png and an empty "--png=".
  if (!png || png->empty()) fail("--png FILE is required");
  if (drive && drive->empty()) fail("--drive needs a drive name");
  // The request is filled even when a fault was found, so only usage_error tells whether the
  // export can run.
  parsed.request.png = png.value_or("");
  parsed.request.drive = drive.value_or("");
  return parsed;
}

}  // namespace zv

namespace zv {

InformationRequest ReadInformationRequest(const std::vector<std::string>& arguments) {
  // Under a chart export, -h and --help belong to the export's own usage, which
  // ReadChartExportArguments reports through its help flag.
  if (ReadChartExportArguments(arguments).requested) return InformationRequest::None;
  for (const std::string& argument : arguments) {
    // Whichever of these comes first decides: "--version --help" gives Version.
    if (argument == "--help" || argument == "-h") return InformationRequest::Help;
    if (argument == "--version") return InformationRequest::Version;
  }
  return InformationRequest::None;
}

std::string InformationText(InformationRequest request, std::string_view qt_version) {
  const std::string version = std::string("zavodaz ") + kProgramVersion + " (engine " + std::to_string(kEngineVersion) + "), Qt " +
                              std::string(qt_version) + ", built " + kBuildDate + "\n";
  switch (request) {
    case InformationRequest::None:
      return "";
    case InformationRequest::Version:
      return version;
    case InformationRequest::Help:
      break;
  }
  // Drops "Usage: " from the export synopsis so it can follow "or:" in the help text without
  // repeating the word.
  std::string_view chart_usage = kChartExportUsage;
  chart_usage.remove_prefix(std::string_view("Usage: ").size());
  return version +
         "Usage: zavodaz [A | 96 | 128 | 256] [/ENT]\n"
         "  A            developer mode: every page and menu is shown\n"
         "  96, 128, 256 raise the workbench's queue-depth limit from 64\n"
         "  /ENT         show the Enterprise menu (in any argument, any case)\n"
         "  --help, -h   print this and exit\n"
         "  --version    print the version and exit\n"
         "   or: " +
         std::string(chart_usage) +
         "\n"
         "               draw one history chart into a PNG file, without a display\n"
         "For scripts and terminals there is zavodaz-cli (zavodaz-cli --help).\n";
}

}  // namespace zv
