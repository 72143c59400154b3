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
  settings.Folders.bench = OwnedFolder::OpenExisting(settings.TestRoot, kBenchFolderName);
  if (!settings.Folders.bench) {
    std::cout << "No kept test files in " << BenchFolder(settings) << '\n';
    return;
  }
  SetTestSize(settings, TestSizeSelection(settings.TestSizeGB));  // the names follow the folder found
  const FolderLock lock = settings.Folders.bench->TryLock();
  if (!lock.held()) {
    context.host.ShowError(lock.error());
    context.exit_code = kExitFailed;
    return;
  }
  const std::vector<std::string> removed = RemoveKeptTestFiles(settings);
  for (const std::string& path : removed) std::cout << "Removed " << path << '\n';
  if (removed.empty()) std::cout << "No kept test files in " << settings.Folders.bench->path() << '\n';
  settings.Folders.bench->RemoveIfEmpty();
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* command =
      app.add_subcommand("clean", "Remove the test files kept by --keep-files, and their stamps, from the drive");
  command->callback([&context] { RunCleanCommand(context); });
});

}  // namespace
}  // namespace zv::cli
