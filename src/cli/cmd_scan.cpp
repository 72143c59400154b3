// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "cli/streamed_output.h"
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

nlohmann::ordered_json OutcomeJson(const ScanOptions& options, const filedist::ScanOutcome& outcome) {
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
  return out;
}

// With --list the files are printed as the walk finds them, never kept: as
// text one name a line before the report, in JSON as the document's first
// member, "files", with the report's members after it. A reader that goes
// away stops the scan, as Ctrl-C does, and nothing is stored.
class FileListing {
 public:
  FileListing(CliContext& context, bool json) : context_(context) {
    if (!json) return;
    std::cout << "{\n  \"files\": ";
    files_.emplace(1);
  }

  void Add(std::string_view path) {
    if (!taken_) return;
    if (files_)
      files_->Add(std::string(filedist::ValidUtf8(path, scratch_)));
    else
      std::cout << filedist::Printable(path) << '\n';
    if (!OutputTaken(context_)) {
      taken_ = false;
      context_.host.RequestStop();
    }
  }

  // Ends a JSON document with the report's members; false when the output
  // was cut.
  bool Finish(const nlohmann::ordered_json& report) {
    if (files_) {
      files_->Close(false);
      const std::string members = report.dump(2);
      std::cout << ",\n" << members.substr(members.find('\n') + 1) << '\n';
    }
    std::cout.flush();
    return taken_ && OutputTaken(context_);
  }

  bool streams_json() const { return files_.has_value(); }

 private:
  CliContext& context_;
  std::optional<JsonArrayWriter> files_;
  std::string scratch_;
  bool taken_ = true;
};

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
  std::optional<FileListing> listing;
  if (options.list) listing.emplace(context, context.options.json);
  const auto list = [&listing](std::string_view path) { listing->Add(path); };
  const filedist::ScanOutcome outcome =
      filedist::RunDistributionScan(application.database()->Sql(), host,
                                    {options.folder, options.mask, options.recursive},
                                    options.list ? std::function<void(std::string_view)>(list) : nullptr);
  host.on_change = nullptr;
  context.host.EndProgress();
  std::string failure;
  if (outcome.stopped)
    failure = filedist::kScanStopped;
  else if (!outcome.ok)
    failure = context.host.FirstShownAfter(shown_before, "The scan failed");
  if (listing && listing->streams_json()) {
    // The document begun with the files ends as one.
    if (!failure.empty()) {
      if (!context.host.Shown(failure)) context.host.ShowError(failure);
      context.exit_code = kExitFailed;
      listing->Finish({{"complete", false}, {"reason", failure}});
    } else if (!listing->Finish(OutcomeJson(options, outcome))) {
      context.exit_code = kExitFailed;
    }
    return;
  }
  if (!failure.empty()) return ReportIncomplete(context, failure);
  if (context.options.json) {
    std::cout << OutcomeJson(options, outcome).dump(2) << '\n';
    return;
  }
  std::cout << outcome.tallies.cnt << " files found. [" << outcome.elapsed_ms << "ms]\n";
  for (const std::string& line : outcome.memo) std::cout << line << '\n';
  if (options.verbose)
    for (const std::string& folder : outcome.unreadable_folders)
      std::cout << "Could not read: " << filedist::Printable(folder) << '\n';
  std::cout.flush();
  OutputTaken(context);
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
