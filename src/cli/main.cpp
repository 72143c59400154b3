// zavodaz-cli: the window's measuring, storing and reporting actions without
// a display. Each subcommand lives in its own file and registers itself.

#include <iostream>
#include <vector>

#include "cli/cli_context.h"
#include "version.h"

namespace zv::cli {
namespace {

std::vector<CommandSetup>& Registry() {
  static std::vector<CommandSetup> setups;
  return setups;
}

}  // namespace

bool RegisterCommand(CommandSetup setup) {
  Registry().push_back(std::move(setup));
  return true;
}

void SetUpCommands(CLI::App& app, CliContext& context) {
  for (const CommandSetup& setup : Registry()) setup(app, context);
}

}  // namespace zv::cli

int main(int argc, char** argv) {
  using namespace zv::cli;
  CLI::App app{"Vorsk's Zavodaz Ururuvuzuz: storage benchmark and drive-test workbench", "zavodaz-cli"};
  app.set_version_flag("--version", std::string("zavodaz-cli ") + zv::kProgramVersion + " (engine " + std::to_string(zv::kEngineVersion) + ")");
  app.require_subcommand(1);

  CliContext context;
  CliOptions& o = context.options;
  app.add_option("--data-dir", o.data_dir, "Folder for DATA and TEST (default: beside the program or ~/.local/share/zavodaz)");
  app.add_option("--drive", o.drive, "Mount point or folder to test (default: the drive of the current folder)");
  app.add_option("--size", o.size_gb, "Test-file size in GiB")->check(CLI::IsMember({1, 2, 3, 4, 8, 12, 16, 32}));
  app.add_option("--compression", o.compression, "Compressibility level 0..5")->check(CLI::Range(0, 5));
  app.add_flag("--json", o.json, "Print JSON");
  app.add_flag("--quiet", o.quiet, "No progress output");
  app.add_flag("--yes", o.yes, "Answer Yes to every question");

  app.parse_complete_callback([&context] {
    context.host.quiet = context.options.quiet;
    context.host.assume_yes = context.options.yes;
  });
  SetUpCommands(app, context);
  InstallInterruptHandler();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  context.host.EndProgress();
  return context.exit_code;
}
