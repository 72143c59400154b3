// zavodaz-cli endurance run|md5|log|export, fill [--delete] and enterprise
// write|read: the Endurance and Enterprise Endurance pages' actions on the
// endurance folder TEST of the drive under test (--drive). Ctrl-C is the pages' "Stop": the run
// then ends as it does after a Stop, its rows written.

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/session.h"
#include "core/text_format.h"
#include "endurance/endurance_loop.h"
#include "endurance/enterprise_endurance.h"
#include "endurance/log_grid.h"
#include "endurance/md5_verify.h"
#include "store/database.h"

namespace zv::cli {
namespace {


// Loop, files, GiB written and MiB/s as one progress line.
void ShowEnduranceProgress(TerminalHost& host) {
  std::string line = host.Caption(Cell::EnduranceLoop);
  const std::string files = host.Caption(Cell::EnduranceFilesActive);
  if (!files.empty() && files != "<#>") line += ", files " + files;
  if (!host.Caption(Cell::EnduranceGiBWritten).empty()) line += ", " + host.Caption(Cell::EnduranceGiBWritten) + " GiB written";
  if (!host.Caption(Cell::EnduranceMiBs).empty()) line += ", " + host.Caption(Cell::EnduranceMiBs) + " MiB/s";
  if (!host.status().empty()) line += (line.empty() ? "" : "  ") + host.status();
  host.Progress(line);
}

struct RunOptions {
  std::optional<int64_t> loops;
  std::optional<int64_t> max_files;
  std::optional<int64_t> min_free_gib;
  std::optional<int64_t> md5_every;
  bool enterprise = false;
  bool remove = false;
  std::string file;
  std::string device;
  std::optional<int64_t> run_ms;
};

// One endurance action with the session, the host and the running totals it
// needs; the first show's loading of kept totals comes first.
class EnduranceSession {
 public:
  explicit EnduranceSession(CliContext& context)
      : context_(context), host_(context.host) {
    application_ = StartSession(context);
    if (!application_) return;
    errors_before_ = host_.errors;
    host_.on_change = [this](std::optional<Cell> changed) {
      if (!changed || *changed == Cell::EnduranceFilesActive || *changed == Cell::EnduranceLoop)
        ShowEnduranceProgress(host_);
    };
    endurance_.emplace(endurance::EnduranceContext{
        application_->settings, application_->settings_values, host_, *application_->database(), totals_,
        [](const std::string& line) { std::cerr << "error log: " << line << '\n'; }});
    try {
      if (application_->settings_values.endurance_running_total) endurance::LoadRunningTotals(*endurance_);
    } catch (const std::exception& error) {
      host_.ShowError(error.what());
    }
  }
  ~EnduranceSession() {
    host_.on_change = nullptr;
    context_.host.EndProgress();
    if (host_.errors > errors_before_ && context_.exit_code == kExitOk) context_.exit_code = kExitFailed;
    EndSession(context_, std::move(application_));
  }
  EnduranceSession(const EnduranceSession&) = delete;
  EnduranceSession& operator=(const EnduranceSession&) = delete;

  bool ok() const { return endurance_.has_value(); }
  endurance::EnduranceContext& endurance() { return *endurance_; }
  RunSettings& settings() { return application_->settings; }
  store::SettingsValues& values() { return application_->settings_values; }
  TerminalHost& host() { return host_; }
  endurance::EnduranceTotals& totals() { return totals_; }
  void Fail() { context_.exit_code = kExitFailed; }

 private:
  CliContext& context_;
  TerminalHost& host_;
  size_t errors_before_ = 0;
  std::unique_ptr<Application> application_;
  endurance::EnduranceTotals totals_;
  std::optional<endurance::EnduranceContext> endurance_;
};

void PrintCaptions(const TerminalHost& host, std::initializer_list<std::pair<const char*, Cell>> rows) {
  for (const auto& [title, cell] : rows) {
    const std::string caption = host.Caption(cell);
    if (!caption.empty()) std::cout << title << ": " << caption << '\n';
  }
}

void RunEnduranceCommand(CliContext& context, const RunOptions& options) {
  EnduranceSession session(context);
  if (!session.ok()) return;
  store::SettingsValues& v = session.values();
  if (options.loops) v.Loops = *options.loops;
  if (options.max_files) v.MaxFilesToCreate = *options.max_files;
  if (options.min_free_gib) v.defMinGBFree = *options.min_free_gib;
  if (options.md5_every) {
    v.MD5_perform_test = *options.md5_every > 0;
    v.MD5_every_n_loop = *options.md5_every;
  }
  if (!endurance::RunEndurance(session.endurance())) session.Fail();
  context.host.EndProgress();
  const endurance::EnduranceTotals& t = session.totals();
  if (context.options.json) {
    PrintJson({{"GB_written", static_cast<double>(t.endurance_GB_written)},
               {"MB_random_writes", static_cast<double>(t.endurance_MBRandomWrite)},
               {"FilesCreated", t.endurance_Files_created},
               {"MD5_runs", t.endurance_MD5_runs},
               {"MD5_mismatches", t.endurance_MD5_failed},
               {"Stopped", context.host.StopRequested()}});
    return;
  }
  PrintCaptions(session.host(), {{"GiB written", Cell::EnduranceGiBWritten},
                                 {"TiB written", Cell::EnduranceTiBWritten},
                                 {"Files created", Cell::EnduranceFilesCreated},
                                 {"MiB Random writes", Cell::EnduranceMiBRandomWrites},
                                 {"Avg MB/s last loop", Cell::EnduranceAvgMBsLastLoop},
                                 {"MD5 runs/mismatches", Cell::EnduranceMD5Runs}});
}

void RunMd5Command(CliContext& context) {
  EnduranceSession session(context);
  if (!session.ok()) return;
  const int64_t failed_before = session.totals().endurance_MD5_failed;
  if (!endurance::RunMD5Test(session.endurance())) session.Fail();
  context.host.EndProgress();
  // No verification counted, or a mismatch: the check did not pass.
  if (session.totals().endurance_MD5_runs == 0 || session.totals().endurance_MD5_failed > failed_before) session.Fail();
  std::cout << session.host().status() << '\n';
  PrintCaptions(session.host(), {{"MD5 runs/mismatches", Cell::EnduranceMD5Runs}});
}

endurance::LogGrid GridOf(EnduranceSession& session, bool enterprise) {
  SQLite::Database& db = session.endurance().db();
  return enterprise ? endurance::LogGrid::EEndurance(db) : endurance::LogGrid::EnduranceLog(db);
}

void RunLogCommand(CliContext& context, const RunOptions& options) {
  EnduranceSession session(context);
  if (!session.ok()) return;
  try {
    const endurance::LogGrid grid = GridOf(session, options.enterprise);
    const std::vector<size_t> columns = grid.VisibleColumns();
    if (context.options.json) {
      nlohmann::json rows = nlohmann::json::array();
      for (size_t r = 0; r < grid.RowCount(); ++r) {
        nlohmann::json row;
        for (size_t c = 0; c < grid.layout().columns.size(); ++c) {
          const store::LogValue& value = grid.Value(r, c);
          const std::string& name = grid.layout().columns[c].field;
          if (value.is_null)
            row[name] = nullptr;
          else if (value.is_text)
            row[name] = value.text;
          else
            row[name] = value.number;
        }
        rows.push_back(std::move(row));
      }
      PrintJson(rows);
      return;
    }
    const auto print_row = [&](auto text_of) {
      for (size_t i = 0; i < columns.size(); ++i) std::cout << (i ? "\t" : "") << text_of(columns[i]);
      std::cout << '\n';
    };
    print_row([&](size_t c) { return grid.layout().columns[c].heading; });
    for (size_t r = 0; r < grid.RowCount(); ++r) print_row([&](size_t c) { return grid.Text(r, c); });
    print_row([&](size_t c) { return grid.FooterText(c); });
  } catch (const std::exception& error) {
    session.host().ShowError(error.what());
  }
}

void RunExportCommand(CliContext& context, const RunOptions& options) {
  EnduranceSession session(context);
  if (!session.ok()) return;
  try {
    const std::string problem = GridOf(session, options.enterprise).ExportToXlsx(options.file);
    if (!problem.empty()) session.host().ShowError(problem);
  } catch (const std::exception& error) {
    session.host().ShowError(error.what());
  }
}

void RunFillCommand(CliContext& context, const RunOptions& options) {
  EnduranceSession session(context);
  if (!session.ok()) return;
  endurance::EnduranceContext& e = session.endurance();
  if (options.remove) {
    if (!endurance::DeleteBigFile(e)) std::cout << endurance::BigFilePath(e) << ": no test file\n";
    return;
  }
  endurance::OpenEnterprisePage(e);
  const bool done = endurance::FillDriveAction(e);
  context.host.EndProgress();
  if (!done) session.Fail();
  PrintCaptions(session.host(), {{"Testfile size GiB", Cell::EnterpriseFileSize},
                                 {"GiB free", Cell::EnterpriseGiBFree},
                                 {"MiB/s avg (Seq)", Cell::EnterpriseMiBsSeq},
                                 {"Elapsed time (sec)", Cell::EnterpriseElapsed}});
}

void RunEnterpriseCommand(CliContext& context, const RunOptions& options, bool read) {
  EnduranceSession session(context);
  if (!session.ok()) return;
  if (options.run_ms) session.settings().EnterpriseRandomWriteMs = *options.run_ms;
  endurance::EnduranceContext& e = session.endurance();
  bool done = false;
  if (read) {
    if (options.device.empty()) DescribeTestDrive(e.db(), session.settings(), e.host);
    const std::string device = options.device.empty() ? session.settings().PhysicalDriveName : options.device;
    if (device.empty()) {
      context.host.ShowError("No physical drive is known for the drive under test; name one with --device");
      context.exit_code = kExitUsage;
      return;
    }
    done = endurance::EnterpriseRandomRead(e, device);
  } else {
    done = endurance::EnterpriseRandomWrite(e);
  }
  context.host.EndProgress();
  if (!done) {
    session.Fail();
    std::cerr << session.host().status() << '\n';
    return;
  }
  PrintCaptions(session.host(), {{"MiB/s", Cell::EnterpriseMiBs},
                                 {read ? "MiB read" : "MiB written", read ? Cell::EnterpriseMiBRead : Cell::EnterpriseMiBWritten},
                                 {"Elapsed time (sec)", Cell::EnterpriseElapsed}});
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* endurance = app.add_subcommand("endurance", "Endurance loops, MD5 verification and the endurance logs");
  endurance->require_subcommand(1);
  CLI::App* run = endurance->add_subcommand("run", "Endurance loops until the loop count or Ctrl-C");
  run->add_option("--loops", options->loops, "Loops (default 999999)")->check(CLI::Range(1, 999999));
  run->add_option("--max-files", options->max_files, "Max # of files to create per loop")->check(CLI::Range(1, 99999));
  run->add_option("--min-free", options->min_free_gib, "Min GiB Free: a loop's files stop below it")
      ->check(CLI::Range(1, 1024));
  run->add_option("--md5-every", options->md5_every, "MD5 verification every N loops (0: never)")->check(CLI::Range(0, 100));
  run->add_flag("--json", context.options.json, "Print JSON");
  run->callback([&context, options] { RunEnduranceCommand(context, *options); });

  endurance->add_subcommand("md5", "One MD5 verification of the Settings' source file")->callback([&context] {
    RunMd5Command(context);
  });
  CLI::App* log = endurance->add_subcommand("log", "The Endurance_Log rows (EENDURANCE with --enterprise)");
  log->add_flag("--enterprise", options->enterprise, "The enterprise rate log");
  log->add_flag("--json", context.options.json, "Print JSON");
  log->callback([&context, options] { RunLogCommand(context, *options); });
  CLI::App* exported = endurance->add_subcommand("export", "Write a log to an Excel workbook");
  exported->add_option("file", options->file, "FILE.xlsx")->required();
  exported->add_flag("--enterprise", options->enterprise, "The enterprise rate log");
  exported->callback([&context, options] { RunExportCommand(context, *options); });

  CLI::App* fill = app.add_subcommand("fill", "Fill the drive of the endurance folder with bigfile.txt");
  fill->add_flag("--delete", options->remove, "Delete bigfile.txt instead");
  fill->callback([&context, options] { RunFillCommand(context, *options); });

  CLI::App* enterprise = app.add_subcommand("enterprise", "Random 4K writes of bigfile.txt or reads of a disk");
  enterprise->require_subcommand(1);
  CLI::App* write = enterprise->add_subcommand("write", "Random 4K writes of bigfile.txt");
  write->add_option("--ms", options->run_ms, "Run time in ms (default: the page's)")->check(CLI::Range(500, 600000));
  write->callback([&context, options] { RunEnterpriseCommand(context, *options, false); });
  CLI::App* read = enterprise->add_subcommand("read", "Random 4K reads of a whole disk, opened read-only");
  read->add_option("--device", options->device, "Block device (default: the disk of the drive under test)");
  read->add_option("--ms", options->run_ms, "Run time in ms (default: the page's)")->check(CLI::Range(500, 600000));
  read->callback([&context, options] { RunEnterpriseCommand(context, *options, true); });
});

}  // namespace
}  // namespace zv::cli
