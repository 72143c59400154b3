// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli wmi "SELECT ...": one query of the management layer, laid out
// as the developer WMI page's grid lays it (one column per instance).

#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/cli_context.h"
#include "cli/columns.h"
#include "cli/session.h"
#include "platform/wmi_providers.h"
#include "sysinfo/wmi_page.h"

namespace zv::cli {
namespace {

struct WmiOptions {
  std::string statement;
  std::string name_space;
};

void RunWmiCommand(CliContext& context, const WmiOptions& options) {
  if (!CheckCommonOptions(context, DataFolderUse::ReadsOnly)) return;
  const WmiAnswer answer = WmiQuery(LinuxWmiProviders(), options.name_space, options.statement);
  if (context.options.json) {
    nlohmann::ordered_json out;
    out["error"] = answer.error;
    out["instances"] = nlohmann::ordered_json::array();
    for (int row = 1; row < answer.table.RowCount(); ++row) {
      nlohmann::ordered_json instance;
      for (size_t c = 1; c < answer.table.cells[0].size(); ++c) instance[answer.table.cells[0][c]] = answer.table.cells[static_cast<size_t>(row)][c];
      out["instances"].push_back(std::move(instance));
    }
    std::cout << out.dump(2) << '\n';
  } else {
    // The page's "err" prefix is a caption glued to the text; a terminal
    // gets the text as an error line.
    if (!answer.error.empty()) context.host.ShowError("wmi: " + answer.error);
    PrintColumns(LayWmiGrid(answer).cells);
  }
  if (!answer.error.empty()) context.exit_code = kExitFailed;
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  auto options = std::make_shared<WmiOptions>();
  CLI::App* command = app.add_subcommand("wmi", "Run a WQL query as the developer WMI page does");
  command->add_option("statement", options->statement, "The query, such as \"SELECT * FROM Win32_DiskDrive\"")
      ->required()
      ->check(CLI::Validator(
          [](const std::string& statement) {
            return statement.empty() ? "the query is empty; give a WQL statement such as \"SELECT * FROM Win32_BIOS\""
                                     : std::string();
          },
          ""));
  command->add_option("--namespace", options->name_space, "Namespace (default root\\CIMV2)");
  command->add_flag("--json", context.options.json, "Print JSON");
  command->callback([&context, options] { RunWmiCommand(context, *options); });
});

}  // namespace
}  // namespace zv::cli
