// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli clean: removes the test files that --keep-files (or the
// setting) left in the benchmark folder of the drive, and their stamps.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/session.h"
#include "core/kept_test_files.h"

namespace zv::cli {
namespace {

void RunCleanCommand(CliContext& context) {
  // Only the drive matters: no database is opened, and a drive without a
  // benchmark folder gets none.
  if (!CheckCommonOptions(context, DataFolderUse::ReadsOnly)) return;
  RunSettings settings;
  std::error_code ec;
  SetTestFolder(settings, !context.options.drive.empty() ? context.options.drive
                                                          : std::filesystem::current_path(ec).string());
  // Files kept in a folder of ours beside the name (when the name was taken
  // by someone else) are ours to remove too.
  const std::vector<std::shared_ptr<OwnedFolder>> folders = OwnedFolder::OpenAllExisting(settings.TestRoot, kBenchFolderName);
  if (folders.empty()) {
    std::cout << "No kept test files in " << BenchFolder(settings) << '\n';
    return;
  }
  for (const std::shared_ptr<OwnedFolder>& folder : folders) {
    settings.Folders.bench = folder;
    SetTestSize(settings, TestSizeSelection(settings.TestSizeGB));  // the names follow the folder found
    const FolderLock lock = folder->TryLock();
    if (!lock.held()) {
      context.host.ShowError(lock.error());
      context.exit_code = kExitFailed;
      continue;
    }
    const std::vector<std::string> removed = RemoveKeptTestFiles(settings);
    for (const std::string& path : removed) std::cout << "Removed " << path << '\n';
    if (removed.empty()) std::cout << "No kept test files in " << folder->path() << '\n';
    folder->RemoveIfEmpty();
  }
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* command =
      app.add_subcommand("clean", "Remove the test files kept by --keep-files, and their stamps, from the drive");
  command->callback([&context] { RunCleanCommand(context); });
});

}  // namespace
}  // namespace zv::cli
