// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared state of one zavodaz-cli invocation and the registry through which
// each subcommand file adds itself, so adding a command touches one file.

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

#include "cli/terminal_host.h"

namespace zv::cli {

// Exit status: 0 success, 1 the action failed, 2 usage.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliOptions {
  std::string data_dir;                 // --data-dir: DATA and TEST go below it
  std::string drive;                    // --drive: a mount point or any folder
  std::optional<int> size_gb;           // --size
  std::optional<int> compression;       // --compression 0..5
  bool json = false;
  bool quiet = false;
  bool yes = false;
  bool keep_files = false;              // --keep-files (workbench, test, run)
};

// The help of --keep-files, which the measuring commands share.
inline constexpr const char* kKeepFilesHelp =
    "Keep the test files when the command ends, stamped, and reuse kept ones that still match "
    "(as the setting keep_files_between_benchmarks; `clean` removes them)";

struct CliContext {
  CliOptions options;
  TerminalHost host;
  int exit_code = kExitOk;
};

using CommandSetup = std::function<void(CLI::App& app, CliContext& context)>;

// Called from a static initialiser in each command file.
bool RegisterCommand(CommandSetup setup);
void SetUpCommands(CLI::App& app, CliContext& context);

}  // namespace zv::cli
