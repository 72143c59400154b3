// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli smart: the host writes, power-on hours and wear that the drive
// under test reports in its SMART data. Only read commands reach the drive.

#include <iostream>

#include <nlohmann/json.hpp>

#include "cli/session.h"
#include "store/database.h"
#include "sysinfo/smart.h"

namespace zv::cli {
namespace {

// An absent reading becomes JSON null, so every key is present and a missing figure is not
// mistaken for zero.
template <typename T>
nlohmann::ordered_json Optional(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

void RunSmartCommand(CliContext& context) {
  WithSession(context, DataFolderUse::Stores, [&context](Application& application) {
    RunSettings& settings = application.settings;
    DescribeTestDrive(application.database()->Sql(), settings, context.host);
    const SmartReport report = QuerySmartReport(settings);
    // A non-empty error means no report is printed: the message goes to the host and the exit code
    // becomes kExitFailed.
    if (!report.error.empty()) {
      context.host.ShowError(report.error);
      context.exit_code = kExitFailed;
    } else if (context.options.json) {
      nlohmann::ordered_json out;
      out["Drive"] = report.device;
      out["Protocol"] = report.protocol;
      out["HostWritesBytes"] = Optional(report.host_writes_bytes);
      out["HostWritesSource"] = report.host_writes_source;
      out["PowerOnHours"] = Optional(report.power_on_hours);
      out["PercentageUsed"] = Optional(report.percentage_used);
      // The wear id and value are null together when the report holds no wear attribute.
      out["WearAttribute"] = report.wear ? nlohmann::ordered_json(report.wear->id) : nullptr;
      out["WearValue"] = report.wear ? nlohmann::ordered_json(report.wear->value) : nullptr;
      PrintJson(out);
    } else {
      // Without --json the report is printed as the lines that SmartReportLines lays out.
      for (const std::string& line : SmartReportLines(report)) std::cout << line << '\n';
    }
  });
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  // The command takes only --json; the drive it reads is the one the session's settings name.
  CLI::App* command = app.add_subcommand("smart", "Host writes, power-on hours and wear from the SMART data of the drive (needs root)");
  command->add_flag("--json", context.options.json, "Print JSON");
  command->callback([&context] { RunSmartCommand(context); });
});

}  // namespace
}  // namespace zv::cli
