// zavodaz-cli history: the stored benchmark runs with their test rows, all
// of them or those of one drive.

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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

// `drive` empty: every run; else only the runs of that drive.
void PrintHistory(CliContext& context, const std::string& drive) {
  WithSession(context, DataFolderUse::ReadsOnly, [&](Application& application) {
    if (application.database() == nullptr) throw std::runtime_error("The database is not available.");
    SQLite::Database& db = application.database()->Sql();
    std::vector<store::StoredBenchmark> runs = store::ListBenchmarks(db);
    if (!drive.empty())
      std::erase_if(runs, [&drive](const store::StoredBenchmark& run) { return run.row.DRIVE != drive; });
    const auto points = [](const std::optional<double>& v) { return v ? FormatFixed(*v, 2) : std::string("-"); };
    if (context.options.json) {
      nlohmann::ordered_json out = nlohmann::ordered_json::array();
      for (const store::StoredBenchmark& run : runs) {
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
        item["NOTES"] = r.NOTES;
        const auto optional = [](const std::optional<double>& v) { return v ? nlohmann::ordered_json(*v) : nullptr; };
        item["READ_PTS"] = optional(run.READ_PTS);
        item["WRITE_PTS"] = optional(run.WRITE_PTS);
        item["TOTAL_PTS"] = optional(run.TOTAL_PTS);
        item["Completed"] = run.Completed;
        nlohmann::ordered_json details = nlohmann::ordered_json::array();
        for (const store::BenchmarkDetailRow& d : run.details) details.push_back(ResultJson({d, std::nullopt, {}}));
        item["MyBenchmarksData"] = details;
        item["notes"] = StoredNotesJson(db, run.UID);
        out.push_back(item);
      }
      PrintJson(out);
    } else {
      for (const store::StoredBenchmark& run : runs) {
        const store::BenchmarkRow& r = run.row;
        std::cout << "#" << run.UID << "  " << run.TS << "  " << r.DRIVE << " " << r.FW << "  " << r.TESTSIZE_GB
                  << "GB, compression " << r.COMPRESSION << "  Read " << points(run.READ_PTS) << " Write "
                  << points(run.WRITE_PTS) << " Total " << points(run.TOTAL_PTS)
                  << (run.Completed ? "" : "  (incomplete)") << '\n';
        for (const store::BenchmarkDetailRow& d : run.details)
          std::cout << "    " << d.Description << "  QD" << d.QD << "  " << FormatFixed(d.RespTime, 4) << "ms  "
                    << FormatFixed(d.MB_read, 1) << "MB  " << FormatFixed(d.IOPS, 2) << " IOPS  "
                    << FormatFixed(d.MBs, 2) << " MB/s\n";
      }
    }
  });
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* history = app.add_subcommand("history", "The stored benchmark runs with their test rows");
  history->add_flag("--json", context.options.json, "Print JSON");
  auto history_drive = std::make_shared<std::string>();
  history->add_option("--drive", *history_drive, "Only the runs of this drive (its DRIVE text)");
  history->callback([&context, history_drive] { PrintHistory(context, *history_drive); });
});

}  // namespace
}  // namespace zv::cli
