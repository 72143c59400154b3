// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli history: the stored benchmark runs with their test rows, all
// of them or those of one drive, as text, one JSON document or CSV. Each run
// is printed as it is read, so a store of years lists in bounded memory, and
// a reader that goes away ends the listing at once.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/bench_report.h"
#include "cli/result_notes.h"
#include "cli/session.h"
#include "core/text_format.h"
#include "store/database.h"
#include "store/history_statements.h"

namespace zv::cli {
namespace {

// Raised with every change to the keys or meaning of `history --json`.
constexpr int kHistoryJsonFormat = 1;

// --csv and --json together are refused before any listing. The choice below therefore only picks
// one of them or text.
enum class HistoryFormat { Text, Json, Csv };

struct HistoryOptions {
  store::HistoryFilter filter;
  bool csv = false;
};

// Runs stored before runs kept their identity summed whatever a stopped run
// had measured into its scores; a run with an identity stores a score only
// when every part of it ran. An incomplete run never has a total.
std::optional<double> ShownScore(const store::StoredBenchmark& run, const std::optional<double>& score,
                                 bool is_total) {
  // A complete run returns its stored score. An incomplete run without identity gets null read,
  // write and total. An incomplete run with identity keeps its stored read and write, but its
  // total is null.
  if (run.Completed) return score;
  if (is_total || run.identity.empty()) return std::nullopt;
  return score;
}

nlohmann::ordered_json ValueJson(const store::StoredValue& value) {
  // std::monostate, a missing value, becomes JSON null; strings and numbers pass through as they
  // are.
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
          return nullptr;
        else
          return v;
      },
      value);
}

nlohmann::ordered_json OptionalJson(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// Keys are the stored column names; a change to them raises kHistoryJsonFormat.
nlohmann::ordered_json RunJson(SQLite::Database& db, const store::StoredBenchmark& run) {
  nlohmann::ordered_json item;
  const store::BenchmarkRow& r = run.row;
  item["UID"] = run.UID;
  item["TS"] = run.TS;
  item["COMPRESSION"] = r.COMPRESSION;
  item["TESTSIZE_GB"] = r.TESTSIZE_GB;
  item["DRIVE"] = r.DRIVE;
  item["FW"] = r.FW;
  item["MB"] = r.MB;
  item["CPU"] = r.CPU;
  item["DRIVER"] = r.DRIVER;
  item["BENCHTYPE"] = r.BENCHTYPE;
  item["CAPACITY_GB"] = r.CAPACITY_GB;
  item["GB_FREE_GB"] = r.GB_FREE_GB;
  item["VOLUME"] = r.VOLUME;
  item["NOTES"] = r.NOTES;
  item["READ_PTS"] = OptionalJson(ShownScore(run, run.READ_PTS, false));
  item["WRITE_PTS"] = OptionalJson(ShownScore(run, run.WRITE_PTS, false));
  item["TOTAL_PTS"] = OptionalJson(ShownScore(run, run.TOTAL_PTS, true));
  item["Completed"] = run.Completed;
  item["drive_name"] = run.DriveName();
  if (run.identity.empty()) {
    item["identity"] = nullptr;
  } else {
    nlohmann::ordered_json identity;
    // Identity entry i belongs to column i of RunIdentityColumns.
    for (size_t i = 0; i < run.identity.size(); ++i)
      identity[store::RunIdentityColumns()[i]] = ValueJson(run.identity[i]);
    item["identity"] = identity;
  }
  nlohmann::ordered_json details = nlohmann::ordered_json::array();
  for (const store::StoredBenchmarkDetail& d : run.details) {
    // ResultJson gets the stored detail with no extras; its id and percentiles are added here.
    nlohmann::ordered_json result = ResultJson({d, std::nullopt, {}});
    // A result stored before results kept their ids has none.
    result["id"] = d.TEST_ID.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(d.TEST_ID);
    // Only the percentiles that were stored get a key.
    for (size_t i = 0; i < d.percentiles_ms.size(); ++i)
      if (d.percentiles_ms[i]) result[store::kPercentileColumns[i]] = *d.percentiles_ms[i];
    details.push_back(std::move(result));
  }
  item["MyBenchmarksData"] = std::move(details);
  // Notes are read from the database for each run, inside the streaming callback.
  item["notes"] = StoredNotesJson(db, run.UID);
  return item;
}

// A missing score prints "-" rather than 0.
std::string Points(const std::optional<double>& v) { return v ? FormatFixed(*v, 2) : std::string("-"); }

// Strings and integers give text; a double or a missing value gives "". CsvValue handles doubles
// before calling this.
std::string Text(const store::StoredValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
  return {};
}

// The identity's facts that are known, "zavodaz 1.4.0, engine threads 2,
// host lab-7, ..."; "" for a run without identity.
std::string IdentityLine(const store::StoredBenchmark& run) {
  std::string line;
  // Each part is added only when its value is non-empty, with commas between parts. An engine
  // without a version shows its name; a version without an engine shows nothing.
  const auto add = [&](const std::string& label, const std::string& value) {
    if (!value.empty()) line += (line.empty() ? "" : ", ") + label + value;
  };
  add("", Text(run.Identity("PROGRAM_VERSION")));
  const std::string engine = Text(run.Identity("ENGINE"));
  const std::string engine_version = Text(run.Identity("ENGINE_VERSION"));
  add("engine ", engine.empty() || engine_version.empty() ? engine : engine + " " + engine_version);
  add("host ", Text(run.Identity("HOST")));
  add("kernel ", Text(run.Identity("KERNEL")));
  add("", Text(run.Identity("FS_TYPE")));
  add("serial ", Text(run.Identity("SERIAL")));
  add("", Text(run.Identity("STARTED_UTC")));
  add("to ", Text(run.Identity("ENDED_UTC")));
  return line;
}

void PrintRunText(const store::StoredBenchmark& run) {
  const store::BenchmarkRow& r = run.row;
  // The identity's mount point is preferred; a run without one falls back to the VOLUME column.
  std::string mount = Text(run.Identity("MOUNT_POINT"));
  if (mount.empty()) mount = r.VOLUME;
  const std::string device = Text(run.Identity("BLOCK_DEVICE"));
  std::cout << "#" << run.UID << "  " << run.TS << "  " << run.DriveName() << (r.FW.empty() ? "" : " ") << r.FW;
  // The parentheses show "mount on device", or just whichever one is known, or nothing.
  if (!mount.empty() || !device.empty())
    std::cout << "  (" << mount << (mount.empty() || device.empty() ? "" : " on ") << device << ")";
  std::cout << "  " << r.TESTSIZE_GB << "GB, compression " << r.COMPRESSION << "  Read "
            << Points(ShownScore(run, run.READ_PTS, false)) << " Write " << Points(ShownScore(run, run.WRITE_PTS, false))
            << " Total " << Points(ShownScore(run, run.TOTAL_PTS, true)) << (run.Completed ? "" : "  (incomplete)")
            << '\n';
  if (const std::string identity = IdentityLine(run); !identity.empty()) std::cout << "    " << identity << '\n';
  for (const store::StoredBenchmarkDetail& d : run.details) {
    std::cout << "    " << d.Description << "  QD" << d.QD << "  " << FormatFixed(d.RespTime, 4) << "ms  "
              << FormatFixed(d.MB_read, 1) << "MB  " << FormatFixed(d.IOPS, 2) << " IOPS  " << FormatFixed(d.MBs, 2)
              << " MB/s";
    // p50, p99 and p99.9: the figures a latency comparison reads first.
    if (d.percentiles_ms[0] && d.percentiles_ms[2] && d.percentiles_ms[3])
      std::cout << "  p50/p99/p99.9 " << FormatFixed(*d.percentiles_ms[0], 3) << "/"
                << FormatFixed(*d.percentiles_ms[2], 3) << "/" << FormatFixed(*d.percentiles_ms[3], 3) << " ms";
    std::cout << '\n';
  }
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled; records end with CRLF.
std::string CsvField(const std::string& text) {
  // Plain text passes unchanged; a"b,c becomes "a""b,c" inside quotes.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Shortest text that reads back as the same double; no thousand separator.
std::string CsvNumber(double value) {
  // The shortest round-trip form of any double fits well within 32 characters.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string CsvOptional(const std::optional<double>& value) { return value ? CsvNumber(*value) : std::string(); }

// Doubles stay unquoted numbers. Integers and text go through Text and are quoted when needed. A
// missing value is an empty field.
std::string CsvValue(const store::StoredValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return CsvNumber(*real);
  return CsvField(Text(value));
}

const std::vector<std::string>& CsvRunColumns() {
  // The order must match the fields joined into the prefix in PrintRunCsv.
  static const std::vector<std::string> columns = {
      "UID",    "TS",         "DRIVE",       "FW",     "VOLUME", "COMPRESSION", "TESTSIZE_GB", "BENCHTYPE",
      "CPU",    "DRIVER",     "CAPACITY_GB", "GB_FREE_GB", "Completed", "READ_PTS", "WRITE_PTS", "TOTAL_PTS",
      "drive_name"};
  return columns;
}

const std::vector<std::string>& CsvResultColumns() {
  // The order must match the fields written for each result in PrintRunCsv.
  static const std::vector<std::string> columns = {
      "result_UID", "id",  "Description", "Seq_Random", "ReadWriteMix", "BlockSize",       "QD",
      "RespTime",   "MB_read", "IOPS",    "MBs",        "RespTime_Min_ms", "RespTime_Max_ms"};
  return columns;
}

void PrintCsvHeader() {
  std::string line;
  const auto add = [&line](const std::string& name) { line += (line.empty() ? "" : ",") + name; };
  for (const std::string& c : CsvRunColumns()) add(c);
  // The identity repeats some run columns' names (COMPRESSION): its own keep a prefix.
  for (const std::string& c : store::RunIdentityColumns()) add("identity_" + c);
  for (const std::string& c : CsvResultColumns()) add(c);
  for (const char* c : store::kPercentileColumns) add(c);
  std::cout << line << "\r\n";
}

// One record per result, each with its run's columns; a run without
// results still has one record, its result fields empty.
void PrintRunCsv(const store::StoredBenchmark& run) {
  const store::BenchmarkRow& r = run.row;
  // Built once per run and repeated before each of its results.
  std::string prefix = std::to_string(run.UID) + "," + CsvField(run.TS) + "," + CsvField(r.DRIVE) + "," +
                       CsvField(r.FW) + "," + CsvField(r.VOLUME) + "," + std::to_string(r.COMPRESSION) + "," +
                       std::to_string(r.TESTSIZE_GB) + "," + CsvField(r.BENCHTYPE) + "," + CsvField(r.CPU) + "," +
                       CsvField(r.DRIVER) + "," + CsvNumber(r.CAPACITY_GB) + "," + CsvNumber(r.GB_FREE_GB) + "," +
                       (run.Completed ? "1" : "0") + "," + CsvOptional(ShownScore(run, run.READ_PTS, false)) + "," +
                       CsvOptional(ShownScore(run, run.WRITE_PTS, false)) + "," +
                       CsvOptional(ShownScore(run, run.TOTAL_PTS, true)) + "," + CsvField(run.DriveName());
  // A run without identity gets empty fields, so every record has as many columns as the header.
  for (size_t i = 0; i < store::RunIdentityColumns().size(); ++i)
    prefix += "," + (run.identity.empty() ? std::string() : CsvValue(run.identity[i]));
  if (run.details.empty()) {
    // One comma for each result and percentile column leaves every one of them empty, so the
    // record still has as many fields as the header.
    std::cout << prefix << std::string(CsvResultColumns().size() + store::kPercentileColumns.size(), ',') << "\r\n";
    return;
  }
  for (const store::StoredBenchmarkDetail& d : run.details) {
    std::cout << prefix << "," << d.UID << "," << CsvField(d.TEST_ID) << "," << CsvField(d.Description) << ","
              << CsvField(d.Seq_Random) << "," << CsvField(d.ReadWriteMix) << "," << d.BlockSize << "," << d.QD
              << "," << CsvNumber(d.RespTime) << "," << CsvNumber(d.MB_read) << "," << CsvNumber(d.IOPS) << ","
              << CsvNumber(d.MBs) << "," << CsvOptional(d.RespTime_Min_ms) << "," << CsvOptional(d.RespTime_Max_ms);
    for (const std::optional<double>& p : d.percentiles_ms) std::cout << "," << CsvOptional(p);
    std::cout << "\r\n";
  }
}

// A JSON element dumped with the document's indentation at its depth.
std::string Indented(const nlohmann::ordered_json& value, const std::string& indent) {
  // Each line after a newline gets the indent, and the first line gets it at the start. With four
  // spaces, "{\n  \"UID\": 1\n}" becomes "    {\n      \"UID\": 1\n    }".
  const std::string dumped = value.dump(2);
  std::string text = indent;
  text.reserve(dumped.size() * 2);
  for (const char c : dumped) {
    text += c;
    if (c == '\n') text += indent;
  }
  return text;
}

void PrintHistory(CliContext& context, const HistoryOptions& options) {
  WithSession(context, DataFolderUse::ReadsOnly, [&](Application& application) {
    // A missing database is raised as an error before any output is written.
    if (application.database() == nullptr) throw std::runtime_error("The database is not available.");
    SQLite::Database& db = application.database()->Sql();
    const HistoryFormat listing = options.csv ? HistoryFormat::Csv : context.options.json ? HistoryFormat::Json : HistoryFormat::Text;
    // The JSON document is written by hand around each run's element, so only one run is held in
    // memory at a time.
    if (listing == HistoryFormat::Json)
      std::cout << "{\n  \"format_version\": " << kHistoryJsonFormat << ",\n  \"runs\": [";
    if (listing == HistoryFormat::Csv) PrintCsvHeader();
    bool first = true;
    bool output_lost = false;
    store::ForEachBenchmark(db, options.filter, [&](const store::StoredBenchmark& run) {
      switch (listing) {
        case HistoryFormat::Text:
          PrintRunText(run);
          break;
        case HistoryFormat::Json:
          // The first run follows the "[" on a new line; later runs follow a comma.
          std::cout << (first ? "\n" : ",\n") << Indented(RunJson(db, run), "    ");
          break;
        case HistoryFormat::Csv:
          PrintRunCsv(run);
          break;
      }
      first = false;
      // SIGPIPE is ignored: a reader that went away shows as a failed stream.
      output_lost = !std::cout;
      // Returning false stops ForEachBenchmark.
      return !output_lost;
    });
    // With no runs the array closes as "runs": []. A lost reader gets no closing at all.
    if (listing == HistoryFormat::Json && !output_lost) std::cout << (first ? "]\n}\n" : "\n  ]\n}\n");
    std::cout.flush();
    // The stream is checked again after the flush, because buffered output may fail only then.
    if (output_lost || !std::cout) {
      context.host.ShowError("The listing could not be written (its reader went away).");
      context.exit_code = kExitFailed;
    }
  });
}

// "YYYY-MM-DD", a real day.
std::string CheckDay(const std::string& text) {
  // The %c catches trailing text: a full match returns 3, and one extra character makes it 4. The
  // length and dash checks rule out short fields. An empty string means the text is accepted, as
  // CLI11 validators expect.
  int year = 0, month = 0, day = 0;
  char end = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 ||
      text[4] != '-' || text[7] != '-' || month < 1 || month > 12 || day < 1 || day > 31)
    return "a day as YYYY-MM-DD, such as 2024-03-01";
  return {};
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* history = app.add_subcommand("history", "The stored benchmark runs with their test rows");
  history->add_flag("--json", context.options.json, "Print one JSON document");
  auto options = std::make_shared<HistoryOptions>();
  history->add_flag("--csv", options->csv, "Print CSV (RFC 4180): one record per result with its run's columns");
  history->add_option("--drive", options->filter.drive,
                      "Only the runs of this drive: its model, name, mount point or block device");
  history->add_option("--since", options->filter.since, "Only the runs stored on this day (YYYY-MM-DD) or later")
      ->check(CLI::Validator(CheckDay, "YYYY-MM-DD"));
  history->add_option("--limit", options->filter.limit, "Only the newest N runs of those selected")
      ->check(CLI::Validator(
          [](const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos &&
                                                   text.find_first_not_of('0') != std::string::npos
                                               ? std::string()
                                               : std::string("a number of runs, 1 or more"); },
          "N"));
  history->callback([&context, options] {
    // The conflict is checked here, once both flags have been parsed.
    if (options->csv && context.options.json) throw CLI::ValidationError("--csv", "cannot be used with --json");
    PrintHistory(context, *options);
  });
});

}  // namespace
}  // namespace zv::cli
