// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli explain: every plausibility rule with its code, its text and
// the facts it reads, so a user can tell why a result was noted.

#include <iostream>
#include <memory>

#include "cli/session.h"
#include "plausibility/rules.h"

namespace zv::cli {
namespace {

void PrintRules(const CliContext& context) {
  if (context.options.json) {
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    for (const plausibility::Rule& rule : plausibility::Rules())
      rules.push_back({{"code", rule.code}, {"text", rule.text}, {"facts", rule.facts}});
    PrintJson(rules);
    return;
  }
  for (const plausibility::Rule& rule : plausibility::Rules())
    std::cout << rule.code << ": " << rule.text << "\n    facts: " << rule.facts << "\n";
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* command =
      app.add_subcommand("explain", "The rules that note implausible results: code, text and the facts each reads");
  command->add_flag("--json", context.options.json, "Print JSON");
  command->callback([&context] { PrintRules(context); });
});

}  // namespace
}  // namespace zv::cli
