// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: "/ENT" anywhere in any argument, in any case,
// turns on the enterprise menu before any window exists; the first argument
// alone, compared exactly, picks developer mode or a higher queue-depth limit
// when the main window is first shown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/history_charts.h"
#include "core/run_settings.h"

namespace zv {

// `arguments` are those after the program name.
void ReadCommandLine(RunSettings& settings, const std::vector<std::string>& arguments);
// "A" → DeveloperMode; "96", "128", "256" → MaxQD. Anything else leaves the
// defaults (DeveloperMode false, MaxQD 64).
void ApplyFirstArgument(RunSettings& settings, const std::vector<std::string>& arguments);

// `--export-chart points|mbs|radar --png FILE [--drive NAME]`: the window
// program draws one history chart into a PNG file and exits, with no display
// and no window. Options also take "--option=value".
struct ChartExportRequest {
  charts::HistoryChart chart = charts::HistoryChart::Points;
  std::string png;
  std::string drive;  // empty: the first drive of the list
};

struct ChartExportArguments {
  // The arguments name --export-chart; otherwise they are the window's own.
  bool requested = false;
  bool help = false;        // -h or --help beside it: print the usage only
  std::string usage_error;  // why the arguments can't be run; "" when they can
  ChartExportRequest request;
};

inline constexpr char kChartExportUsage[] =
    "Usage: zavodaz --export-chart points|mbs|radar --png FILE [--drive NAME]";

ChartExportArguments ReadChartExportArguments(const std::vector<std::string>& arguments);

// `--help` (or -h) and `--version` anywhere beside the window's own arguments:
// the window program prints and exits before it opens a display. A chart
// export's help is its own.
enum class InformationRequest { None, Help, Version };
InformationRequest ReadInformationRequest(const std::vector<std::string>& arguments);
// `qt_version` is the running Qt's, which the core can't know.
std::string InformationText(InformationRequest request, std::string_view qt_version);

}  // namespace zv
