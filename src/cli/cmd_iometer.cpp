// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli iometer import | list | entries | delete: the "IOmeter import"
// page with one option per input (named after its caption), the "IOmeter
// results" page's list, best first, the imported-results window's entries,
// and the results page's deletion of an entry with its results.

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/columns.h"
#include "cli/option_checks.h"
#include "cli/session.h"
#include "cli/streamed_output.h"
#include "core/text_format.h"
#include "iometer/iometer_browse.h"
#include "iometer/iometer_import.h"
#include "store/database.h"

namespace zv::cli {
namespace {

using iometer::GridColumn;

struct ImportOptions {
  std::vector<std::string> files;
  iometer::ImportPage page;
};

// Maps a grid cell to JSON by the alternative it holds: integer, real or text. Any other
// alternative becomes JSON null.
nlohmann::ordered_json JsonValue(const store::GridValue& value) {
  if (const auto* number = std::get_if<int64_t>(&value)) return *number;
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return nullptr;
}

// A listing read from the store as it is printed; `read` runs its query
// through the stream it is given, and may be run twice.
using Listing = std::function<void(const store::GridStream&)>;

// JSON keys are the query's column names; text shows the grid's columns,
// captions and display formats, as wide as their widest text, which a first
// pass over the rows measures: no listing is held whole.
void PrintGrid(CliContext& context, const Listing& read, const std::vector<GridColumn>& shown) {
  // Filled by the column callback, which runs before any row, so that each row's values can be
  // keyed by position: value c goes under names[c].
  std::vector<std::string> names;
  const auto keep_names = [&names](const std::vector<std::string>& columns) { names = columns; };
  if (context.options.json) {
    JsonArrayWriter rows;
    // The row callback's result tells the read whether to go on. Here it is OutputTaken's answer,
    // so a reader that goes away ends the query early, and nothing else is read.
    read({keep_names, [&](std::vector<store::GridValue>& row) {
            nlohmann::ordered_json object;
            for (size_t c = 0; c < names.size(); ++c) object[names[c]] = JsonValue(row[c]);
            rows.Add(object);
            return OutputTaken(context);
          }});
    // The array is closed whether the read ran to its end or stopped early, so the JSON printed so
    // far stays well formed.
    rows.Close();
    OutputTaken(context);
    return;
  }
  // These run in parallel: columns[i] is the i-th shown column and source[i] is where its value
  // sits in a query row.
  std::vector<const GridColumn*> columns;
  std::vector<size_t> source;
  std::vector<std::string> line;
  // Hidden columns, and those the query does not return, are skipped, and the order is the grid's,
  // not the query's. For example, shown A (hidden), B, C with query columns [C, B] gives columns
  // B, C with source 1, 0.
  const auto find_columns = [&](const std::vector<std::string>& query_columns) {
    columns.clear();
    source.clear();
    for (const GridColumn& column : shown) {
      const int at = iometer::ColumnIndex(query_columns, column.name);
      if (column.hidden || at < 0) continue;
      columns.push_back(&column);
      source.push_back(static_cast<size_t>(at));
    }
  };
  // Texts come from imported files and typed edits: one line each, and
  // nothing a terminal would act on.
  const auto texts_of = [&](const std::vector<store::GridValue>& row) {
    // One line buffer serves every row and the headings, so measuring and printing see the same
    // texts without a new vector for each row.
    line.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
      line[c] = EscapeControlCharacters(iometer::DisplayText(row[source[c]], columns[c]->format));
  };
  const auto headings = [&] {
    line.clear();
    for (const GridColumn* column : columns) line.emplace_back(column->caption);
  };
  // First pass: the headings and every row only widen the columns. Its row callback always returns
  // true, so the whole listing is measured before anything is printed.
  ColumnWidths widths;
  read({[&](const std::vector<std::string>& query_columns) {
          find_columns(query_columns);
          headings();
          widths.Measure(line);
        },
        [&](std::vector<store::GridValue>& row) {
          texts_of(row);
          widths.Measure(line);
          return true;
        }});
  // Second pass: it prints with the widths found above. It does not call find_columns again, so it
  // relies on the query returning the same columns as in the first pass. Once a print or
  // OutputTaken fails, taken stays false and later rows are refused.
  bool taken = true;
  read({[&](const std::vector<std::string>&) {
          headings();
          taken = widths.Print(line) && OutputTaken(context);
        },
        [&](std::vector<store::GridValue>& row) {
          if (!taken) return false;
          texts_of(row);
          return taken = widths.Print(line) && OutputTaken(context);
        }});
  // Flushing before the last check lets a reader that went away during the final buffered lines
  // still be noticed.
  std::cout.flush();
  OutputTaken(context);
}

// The listings only read: a named data folder that does not exist is
// refused rather than shown as an empty store.
void WithStore(CliContext& context, DataFolderUse use, const std::function<void(store::Database&)>& action) {
  // The database is dereferenced without a check, so each caller's DataFolderUse must be one under
  // which WithSession provides a store.
  WithSession(context, use, [&action](Application& application) { action(*application.database()); });
}

void RunImport(CliContext& context, const ImportOptions& options) {
  // The typed page is converted before the store is opened, so a page that cannot be converted
  // fails at once and no file is read.
  const iometer::PageConversion conversion = iometer::ConvertImportPage(options.page);
  if (!conversion.error.empty()) {
    context.host.ShowError(conversion.error);
    context.exit_code = kExitFailed;
    return;
  }
  WithStore(context, DataFolderUse::Stores, [&](store::Database& db) {
    // The --cpu bound depends on the store: only the parser checks that it is at least 0. It must
    // be below the number of codes in category 10, and below 1 when there are none. With 3 such
    // codes, --cpu 3 is refused with "0 to 2"; with none, only 0 passes.
    const int64_t cpu_makers = static_cast<int64_t>(store::CodesOfCategory(db.Sql(), 10).size());
    if (options.page.Cpu >= std::max<int64_t>(cpu_makers, 1)) {
      context.host.ShowError("--cpu " + std::to_string(options.page.Cpu) + ": the processor makers are 0 to " +
                             std::to_string(std::max<int64_t>(cpu_makers, 1) - 1));
      context.exit_code = kExitUsage;
      return;
    }
    // Each file is tried in turn. A failing one sets the exit code but does not stop the rest, and
    // it still gets a report item, with Error null only on success.
    nlohmann::ordered_json report = nlohmann::ordered_json::array();
    for (const std::string& file : options.files) {
      const iometer::ImportOutcome outcome = iometer::ImportIometerFile(db, file, conversion.system);
      nlohmann::ordered_json item;
      item["FILENAME"] = iometer::ImportedFileName(file);
      item["Entries"] = outcome.entries;
      item["Results"] = outcome.results;
      item["Error"] = outcome.ok ? nullptr : nlohmann::ordered_json(outcome.message);
      report.push_back(std::move(item));
      if (!outcome.ok) {
        // The other messages name the file themselves.
        context.host.ShowError(outcome.message == iometer::kAlreadyImportedMessage
                                   ? EscapeControlCharacters(file) + ": " + outcome.message
                                   : outcome.message);
        context.exit_code = kExitFailed;
      } else if (!context.options.json) {
        std::cout << EscapeControlCharacters(file) << ": " << outcome.entries << " entries, " << outcome.results
                  << " results\n";
      }
    }
    // The JSON report is printed once, after every file, and it lists the failed files too.
    if (context.options.json) std::cout << report.dump(2) << '\n';
  });
}

void RunDelete(CliContext& context, int64_t uid) {
  WithStore(context, DataFolderUse::Stores, [&](store::Database& db) {
    // No value means no entry had this UID. Otherwise the value is the number of results deleted
    // with the entry, which both outputs report.
    const std::optional<int64_t> results = store::DeleteIometerEntry(db.Sql(), uid);
    if (!results) {
      context.host.ShowError(iometer::NoSuchEntryMessage(uid));
      context.exit_code = kExitFailed;
      return;
    }
    if (context.options.json) {
      nlohmann::ordered_json report;
      report["UID"] = uid;
      report["Results"] = *results;
      std::cout << report.dump(2) << '\n';
    } else {
      std::cout << iometer::DeletedEntryMessage(uid, *results) << '\n';
    }
  });
}

// Numbered "0 A, 1 B" style for options whose value is a position in the list. For example, a
// two-item list gives "0 A, 1 B".
template <size_t N>
std::string Choices(const std::array<std::string_view, N>& items) {
  std::string text;
  for (size_t i = 0; i < N; ++i) text += (i ? ", " : "") + std::to_string(i) + " " + std::string(items[i]);
  return text;
}

template <size_t N>
std::string Suggestions(const std::array<std::string_view, N>& items) {
  std::string text;
  for (size_t i = 0; i < N; ++i) text += (i ? ", " : "") + std::string(items[i]);
  return text;
}

void AddImportOptions(CLI::App& command, ImportOptions& o) {
  using namespace iometer;
  ImportPage& p = o.page;
  // range turns a SpinRange into an inclusive min..max check. items allows positions 0 to count-1
  // for the numbered choices.
  const auto range = [](SpinRange r) { return CLI::Range(r.min, r.max); };
  const auto items = [](size_t count) { return CLI::Range(0, static_cast<int>(count) - 1); };
  command.add_option("files", o.files, "IOmeter result files (.csv)")->required();
  command.add_option("--userid", p.UserID, "UserID (" + Suggestions(kUserIdSuggestions) + ")");
  command.add_option("--raid", p.RaidLevel, "RAID level (" + Suggestions(kRaidLevels) + ")");
  command.add_option("--storage-driver", p.StorageDriver, "Storage driver (" + Suggestions(kStorageDrivers) + ")");
  // The strip sizes are copied into strings so that IsMember can hold its own list of the allowed
  // texts.
  std::vector<std::string> strips(kStripSizes.begin(), kStripSizes.end());
  command.add_option("--strip-size", p.StripSize, "Strip size (" + Suggestions(kStripSizes) + "; 1M is 1024)")
      ->check(CLI::IsMember(strips));
  command.add_option("--raid-card", p.RaidCard, "RAID Card (" + Suggestions(kRaidCards) + ")");
  command.add_option("--roc", p.Roc, "ROC (" + Suggestions(kRocs) + ")");
  command.add_option("--cachesize", p.Cachesize, "Cachesize (" + Suggestions(kCachesizes) + ")");
  command.add_option("--model", p.Model, "Model (" + Suggestions(kModels) + ")");
  command.add_option("--firmware", p.Firmware, "Firmware");
  command.add_option("--pcie-frequency", p.PcieFrequency, "PCIe frequency")->check(range(kPcieFrequencyRange));
  command.add_option("--number-of-drives", p.NumberOfDrives, "Number of drives")->check(range(kNumberOfDrivesRange));
  // Only the lower bound is checked here. The upper bound is the store's maker count, checked in
  // RunImport.
  command.add_option("--cpu", p.Cpu, "CPU: position among the processor makers (" + Choices(kCpuMakers) + ")")
      ->check(AtLeast(0));
  command.add_option("--cpu-model", p.CpuModel, "CPU (Model) (" + Suggestions(kCpuModels) + ")");
  command.add_option("--cpu-count", p.CpuCount, "CPU Count")->check(range(kCpuCountRange));
  command.add_option("--cpu-cores", p.CpuCores, "CPU Cores")->check(range(kCpuCoresRange));
  command.add_option("--motherboard", p.Motherboard, "Motherboard (" + Choices(kMotherboards) + ")")
      ->check(items(kMotherboards.size()));
  command.add_option("--mb-model", p.MbModel, "MB (Model) (" + Suggestions(kMbModels) + ")");
  command.add_option("--chipset", p.Chipset, "Chipset (" + Suggestions(kChipsets) + ")");
  command.add_option("--southbridge", p.SouthBridge, "SouthBridge (" + Suggestions(kSouthBridges) + ")");
  command.add_option("--cpu-frequency", p.CpuFrequency, "CPU Frequency")->check(range(kCpuFrequencyRange));
  command.add_option("--datatype", p.Datatype, "Datatype (" + Suggestions(kDatatypes) + ")");
  command.add_option("--drive-make", p.DriveMake, "DRIVE Make (" + Choices(kDriveMakes) + ")")
      ->check(items(kDriveMakes.size()));
  command.add_option("--interface", p.Interface, "Interface (" + Choices(kInterfaces) + ")")
      ->check(items(kInterfaces.size()));
  command.add_flag("--wb", p.WriteBack, "WB (Write Back Cache)");
  command.add_flag("--wt", p.WriteThrough, "WT (Write Through)");
  command.add_flag("--ra", p.ReadAhead, "RA (Read ahead)");
  command.add_flag("--fastpath", p.FastPath, "FastPath");
  command.add_flag("--cachecade", p.CacheCade, "CacheCade");
  command.add_flag("--cio", p.CachedIo, "CIO (Cached IO)");
  command.add_flag("--dio", p.DirectIo, "DIO (Direct IO)");
  command.add_flag("--fresh", p.Fresh, "Fresh");
  command.add_flag("--steady-state", p.SteadyState, "Steady-State");
}

// Registration runs during static initialisation. The parse-time options are bound to objects that
// must outlive this lambda.
const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* command = app.add_subcommand("iometer", "Import IOmeter result files and browse the imported results");
  // A bare "iometer" with no action is a usage error.
  command->require_subcommand(1);

  // Held by shared_ptr because CLI11 writes into these fields while parsing and the callback reads
  // them later, after this lambda has returned.
  auto options = std::make_shared<ImportOptions>();
  CLI::App* import = command->add_subcommand("import", "Import result files with the tested system's description");
  AddImportOptions(*import, *options);
  import->add_flag("--json", context.options.json, "Print JSON");
  import->callback([&context, options] { RunImport(context, *options); });

  CLI::App* list = command->add_subcommand("list", "Every imported result with its system, highest IOPS first");
  list->add_flag("--json", context.options.json, "Print JSON");
  list->callback([&context] {
    WithStore(context, DataFolderUse::ReadsOnly, [&](store::Database& db) {
      // The listing lambda runs a fresh query each time it is called, which PrintGrid's two text
      // passes need.
      PrintGrid(context, [&db](const store::GridStream& stream) { store::ForEachIometerResult(db.Sql(), stream); },
                iometer::ResultListColumns());
    });
  });

  // Shared for the same reason as the import options, so that the callback sees the parsed UID.
  auto uid = std::make_shared<int64_t>(0);
  CLI::App* remove = command->add_subcommand("delete", "Delete an imported entry with its results");
  // The entries listing's UID column and the results listing's Entry_ID name the same key.
  remove->add_option("UID", *uid, "The entry's UID (iometer entries, or Entry_ID of iometer list)")->required();
  remove->add_flag("--json", context.options.json, "Print JSON");
  remove->callback([&context, uid] { RunDelete(context, *uid); });

  CLI::App* entries = command->add_subcommand("entries", "Every imported test with its system description");
  entries->add_flag("--json", context.options.json, "Print JSON");
  entries->callback([&context] {
    WithStore(context, DataFolderUse::ReadsOnly, [&](store::Database& db) {
      PrintGrid(context, [&db](const store::GridStream& stream) { iometer::ForEachEntryWithLookups(db.Sql(), stream); },
                iometer::EntryColumns());
    });
  });
});

}  // namespace
}  // namespace zv::cli
