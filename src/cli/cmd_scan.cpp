// zavodaz-cli scan DIR: the File Distribution page's "Scan". Prints the
// report memo's two tables (or their JSON), stores the FILES rows, and on a
// terminal shows the found count as it goes. Names from the disk are printed
// with their control characters escaped; JSON carries them as they are.

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/session.h"
#include "filedist/distribution_scan.h"
#include "store/database.h"

namespace zv::cli {
namespace {

struct ScanOptions {
  std::string folder;
  std::string mask = "*.*";
  bool recursive = false;
  bool list = false;
  bool verbose = false;
};

nlohmann::ordered_json TallyJson(const char* block, const filedist::ClassTally& tally) {
  return {{"Block", block}, {"Count", tally.count}, {"Size", tally.size}};
}

nlohmann::ordered_json OutcomeJson(const ScanOptions& options, const filedist::ScanOutcome& outcome,
                                   const std::vector<std::string>& listed) {
  static constexpr const char* kSmallNames[] = {"512B", "1024B", "2048B", "4096B"};
  static constexpr const char* kClassNames[] = {"4KB", "8KB", "16KB", "32KB", "64KB", "128KB", ">128KB"};
  const filedist::SizeTallies& t = outcome.tallies;
  nlohmann::ordered_json out;
  out["complete"] = true;
  out["folder"] = options.folder;
  out["mask"] = options.mask;
  out["recursive"] = options.recursive;
  out["cnt"] = t.cnt;
  out["elapsed_ms"] = outcome.elapsed_ms;
  std::string scratch;
  const auto names = [&scratch](const std::vector<std::string>& paths) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const std::string& path : paths) array.push_back(std::string(filedist::ValidUtf8(path, scratch)));
    return array;
  };
  out["unreadable_folders"] = outcome.unreadable_folders.size();
  out["unreadable"] = names(outcome.unreadable_folders);
  out["other_file_systems"] = names(outcome.other_file_systems);
  nlohmann::ordered_json small = nlohmann::ordered_json::array();
  for (size_t i = 0; i < t.small.size(); ++i) small.push_back(TallyJson(kSmallNames[i], t.small[i]));
  out["small"] = small;
  nlohmann::ordered_json classes = nlohmann::ordered_json::array();
  for (size_t i = 0; i < t.classes.size(); ++i) {
    nlohmann::ordered_json row = TallyJson(kClassNames[i], t.classes[i]);
    row["%"] = t.cnt > 0 ? static_cast<double>(t.classes[i].count) * 100.0 / static_cast<double>(t.cnt) : 0.0;
    classes.push_back(row);
  }
  out["classes"] = classes;
  if (options.list) out["files"] = names(listed);
  return out;
}

void RunScan(CliContext& context, const ScanOptions& options, Application& application) {
  TerminalHost& host = context.host;
  // The found count as the progress line.
  host.on_change = [&host](std::optional<Cell> changed) {
    if (!changed)
      host.Progress(host.status());
    else if (*changed == Cell::FilesFound)
      host.Progress("Scanning: " + host.Caption(Cell::FilesFound));
  };
  const size_t shown_before = context.host.shown.size();
  std::vector<std::string> listed;
  const auto list = [&listed](std::string_view path) { listed.emplace_back(path); };
  const filedist::ScanOutcome outcome =
      filedist::RunDistributionScan(application.database()->Sql(), host,
                                    {options.folder, options.mask, options.recursive},
                                    options.list ? std::function<void(std::string_view)>(list) : nullptr);
  host.on_change = nullptr;
  context.host.EndProgress();
  if (outcome.stopped) {
    ReportIncomplete(context, filedist::kScanStopped);
  } else if (!outcome.ok) {
    ReportIncomplete(context, context.host.FirstShownAfter(shown_before, "The scan failed"));
  } else if (context.options.json) {
    std::cout << OutcomeJson(options, outcome, listed).dump(2) << '\n';
  } else {
    for (const std::string& path : listed) std::cout << filedist::Printable(path) << '\n';
    std::cout << outcome.tallies.cnt << " files found. [" << outcome.elapsed_ms << "ms]\n";
    for (const std::string& line : outcome.memo) std::cout << line << '\n';
    if (options.verbose)
      for (const std::string& folder : outcome.unreadable_folders)
        std::cout << "Could not read: " << filedist::Printable(folder) << '\n';
  }
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  auto options = std::make_shared<ScanOptions>();
  CLI::App* scan = app.add_subcommand("scan", "The file distribution of a folder, stored as FILES rows");
  scan->add_option("DIR", options->folder, "The folder to scan")->required();
  scan->add_option("--mask", options->mask, "File mask (\"*.*\" matches every name)");
  scan->add_flag("--recursive", options->recursive, "Include subfolders");
  scan->add_flag("--list", options->list, "List the files found");
  scan->add_flag("--verbose", options->verbose, "List the folders that could not be read");
  scan->add_flag("--json", context.options.json, "Print JSON");
  scan->callback([&context, options] {
    WithSession(context, DataFolderUse::Stores, [&](Application& application) { RunScan(context, *options, application); });
  });
});

}  // namespace
}  // namespace zv::cli
