// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli: the window's measuring, storing and reporting actions without
// a display. Each subcommand lives in its own file and registers itself.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/option_checks.h"
#include "cli/suggestion.h"
#include "core/compression_levels.h"
#include "core/text_format.h"
#include "version.h"

namespace zv::cli {
namespace {

std::vector<CommandSetup>& Registry() {
  static std::vector<CommandSetup> setups;
  return setups;
}

// The order `--help` lists the commands in: the benchmark first, then the
// other measurements, what describes the machine, the stores, the rest.
// A command missing here is listed after these.
constexpr std::array kCommandOrder{"run",   "read",   "write",      "test",     "workbench", "drives",  "sysinfo",
                                   "smart", "wmi",    "history",    "settings", "endurance", "fill",    "enterprise",
                                   "trim",  "scan",   "iometer",    "explain",  "clean"};

size_t ListingPosition(const CLI::App* command) {
  const auto at = std::find(kCommandOrder.begin(), kCommandOrder.end(), command->get_name());
  return static_cast<size_t>(at - kCommandOrder.begin());
}

class CommandListFormatter : public CLI::Formatter {
 public:
  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
    if (app->get_parent() != nullptr) return CLI::Formatter::make_subcommands(app, mode);
    std::vector<const CLI::App*> commands = app->get_subcommands({});
    std::stable_sort(commands.begin(), commands.end(),
                     [](const CLI::App* a, const CLI::App* b) { return ListingPosition(a) < ListingPosition(b); });
    std::string out = "\nSubcommands:\n";
    for (const CLI::App* command : commands) out += make_subcommand(command);
    return out;
  }
};

// The command a word stood under: the innermost subcommand named before it
// in `args` (the unplaced words of every command gather at the top).
const CLI::App& CommandBefore(const CLI::App& app, const std::vector<std::string>& args, const std::string& word) {
  const auto word_at = std::find(args.begin(), args.end(), word);
  const CLI::App* command = &app;
  auto from = args.begin();
  while (!command->get_subcommands().empty()) {
    const CLI::App* sub = command->get_subcommands().front();
    const auto named_at = std::find(from, word_at, sub->get_name());
    if (named_at == word_at) break;
    command = sub;
    from = named_at + 1;
  }
  return *command;
}

std::vector<std::string> CommandNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::App* sub : command.get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

// The options a word may have meant: the command's own and, as they fall
// through, those of every command above it.
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::App* at = &command; at != nullptr; at = at->get_parent())
    for (const CLI::Option* option : at->get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
  return names;
}

// A word the parse could not place, said with the name it was probably
// meant as. Empty when every word was placed.
std::string UnknownWordMessage(const CLI::App& app, const std::vector<std::string>& args) {
  const std::vector<std::string> left = app.remaining(true);
  if (left.empty()) return {};
  const std::string& word = left.front();
  const CLI::App& command = CommandBefore(app, args, word);
  const bool option = word.size() > 1 && word[0] == '-';
  const std::string name = option ? word.substr(0, word.find('=')) : word;
  const std::vector<std::string> candidates = option ? OptionNames(command) : CommandNames(command);
  std::string message;
  if (option)
    message = "unknown option '" + name + "'";
  else if (!candidates.empty())
    message = "unknown command '" + name + "'";
  else
    message = "unexpected argument '" + name + "'";
  const std::string where = command.get_parent() == nullptr ? std::string() : " for '" + command.get_name() + "'";
  message += where;
  if (const std::optional<std::string> meant = ClosestName(name, candidates)) message += "; did you mean '" + *meant + "'?";
  return message;
}

// The help lines of the common options, which every subcommand takes too.
void AddCommonOptions(CLI::App& app, CliOptions& o) {
  app.add_option("--data-dir", o.data_dir,
                 "Folder of the store DATA (default: beside the program or ~/.local/share/zavodaz); the test files "
                 "are on the drive under test (--drive)");
  app.add_option("--drive", o.drive, "Mount point or folder to test (default: the drive of the current folder)");
  app.add_option("--size", o.size_gb, "Test-file size in GiB: " + TestSizesText())->check(TestSizeCheck());
  std::string levels;
  for (int level = 0; level < kCompressionLevelCount; ++level)
    levels += (level ? ", " : "") + std::to_string(level) + " " + std::string(CompressionLevelNames[static_cast<size_t>(level)]);
  app.add_option("--compression", o.compression, "Compressibility of the test data: " + levels)
      ->check(IntRange(0, kCompressionLevelCount - 1));
  app.add_flag("--json", o.json, "Print JSON");
  app.add_flag("--quiet", o.quiet, "No progress output");
  app.add_flag("--yes", o.yes, "Answer Yes to every question");
}

// Every option and positional that takes a value, in every command: an
// empty one (an unset shell variable) is refused rather than read as the
// default.
void RefuseEmptyValues(CLI::App& command) {
  for (CLI::Option* option : command.get_options())
    if (option->get_type_size() > 0) option->check(NonEmpty());
  for (CLI::App* sub : command.get_subcommands({})) RefuseEmptyValues(*sub);
}

// Standard output that could not be written (a full disk, a closed pipe)
// fails the command: what a script reads would be cut short. A reader that
// went away needs no message.
bool OutputWritten() {
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written && errno != EPIPE) std::cerr << "error: the output could not be written: " << std::strerror(errno) << '\n';
  return written;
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
  app.formatter(std::make_shared<CommandListFormatter>());
  app.set_version_flag("-V,--version",
                       std::string("zavodaz-cli ") + zv::kProgramVersion + " (engine " + std::to_string(zv::kEngineVersion) + ")");
  app.require_subcommand(1);
  // The common options may follow the subcommand, as with git or fio:
  // whatever a subcommand does not know goes up to the command above it.
  app.fallthrough();
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "error: " + std::string(error.what()) + "\nRun with --help for more information.\n";
  });
  // Subcommands take the footer the app has when they are made.
  app.footer("The common options (--drive, --size, --compression, --data-dir, --json, --quiet, --yes; see "
             "zavodaz-cli --help) may stand before or after the subcommand.");

  CliContext context;
  AddCommonOptions(app, context.options);
  app.parse_complete_callback([&context] {
    context.host.quiet = context.options.quiet;
    context.host.assume_yes = context.options.yes;
  });
  SetUpCommands(app, context);
  app.footer("The options above may also follow the subcommand. Exit status: 0 done, 1 the action failed, 2 usage.");
  RefuseEmptyValues(app);
  InstallInterruptHandler();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const bool misplaced = dynamic_cast<const CLI::ExtrasError*>(&e) || dynamic_cast<const CLI::RequiredError*>(&e);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::string unknown = misplaced ? UnknownWordMessage(app, args) : std::string(); !unknown.empty()) {
      // The word may carry any byte (a mount point's name): printed escaped.
      std::cerr << "error: " << zv::EscapeControlCharacters(unknown) << "\nRun with --help for more information.\n";
      return kExitUsage;
    }
    // An argument may carry any byte (a mount point's name): the parser's
    // message quotes it, so it is printed escaped, on its own line.
    std::ostringstream errors;
    const int code = app.exit(e, std::cout, errors);
    std::string message = errors.str();
    if (const std::string what = e.what(); message.starts_with(what)) {
      message = zv::EscapeControlCharacters(what) + message.substr(what.size());
    }
    std::cerr << zv::PrintableLines(message);
    if (code != 0) return kExitUsage;
    return OutputWritten() ? kExitOk : kExitFailed;
  }
  context.host.EndProgress();
  if (!OutputWritten() && context.exit_code == kExitOk) return kExitFailed;
  return context.exit_code;
}
