// zavodaz-cli run, read, write, test NAME and history: the Benchmarks page's
// buttons and its stored runs. Results are printed as the page's rows show
// them; a terminal sees which test runs and for how long against its limit.

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/run_sequence.h"
#include "core/text_format.h"
#include "cli/result_notes.h"
#include "cli/session.h"
#include "platform/trimmed.h"
#include "store/database.h"
#include "store/history_statements.h"
#include "sysinfo/system_info.h"
#include "workbench/workbench.h"

namespace zv::cli {
namespace {

// A row of the Benchmarks page: its heading and its four cells.
struct PageRow {
  const char* test;
  const char* cells[4];  // response time, MB, IOPS, MB/s
};
constexpr PageRow kReadRows[] = {
    {"Seq 4MB", {"AdvSmoothLabel10", "AdvSmoothLabel24", "AdvSmoothLabel25", "AdvSmoothLabel31"}},
    {"4K", {"AdvSmoothLabel6", "AdvSmoothLabel17", "AdvSmoothLabel16", "AdvSmoothLabel27"}},
    {"4K QD4", {"AdvSmoothLabel34", "AdvSmoothLabel35", "AdvSmoothLabel36", "AdvSmoothLabel37"}},
    {"4K QD16", {"AdvSmoothLabel39", "AdvSmoothLabel40", "AdvSmoothLabel41", "AdvSmoothLabel42"}},
    {"32K", {"AdvSmoothLabel8", "AdvSmoothLabel15", "AdvSmoothLabel21", "AdvSmoothLabel29"}},
    {"128K", {"AdvSmoothLabel9", "AdvSmoothLabel22", "AdvSmoothLabel23", "AdvSmoothLabel30"}},
};
// The Enterprise Benchmarks page, printed when one of its tests ran.
constexpr PageRow kEnterpriseRows[] = {
    {"8K", {"AdvSmoothLabel7", "AdvSmoothLabel19", "AdvSmoothLabel20", "AdvSmoothLabel28"}},
    {"Seq 64K", {"AdvSmoothLabel79", "AdvSmoothLabel80", "AdvSmoothLabel81", "AdvSmoothLabel82"}},
};
constexpr PageRow kWriteRows[] = {
    {"Seq 4MB", {"AdvSmoothLabel44", "AdvSmoothLabel45", "AdvSmoothLabel46", "AdvSmoothLabel47"}},
    {"4K", {"AdvSmoothLabel49", "AdvSmoothLabel50", "AdvSmoothLabel51", "AdvSmoothLabel52"}},
    {"4K QD4", {"AdvSmoothLabel59", "AdvSmoothLabel60", "AdvSmoothLabel61", "AdvSmoothLabel62"}},
    {"4K QD16", {"AdvSmoothLabel64", "AdvSmoothLabel65", "AdvSmoothLabel66", "AdvSmoothLabel67"}},
};

// Passes everything to the terminal, keeps the cells' captions for the
// printed page, and turns "a test's MB/s cell went red" plus the message
// pumps into a progress line with the elapsed time against the limit.
class ProgressHost : public Host {
 public:
  ProgressHost(TerminalHost& terminal, const RunSettings& settings) : terminal_(terminal), settings_(settings) {}

  void SetStatus(std::string_view text) override { terminal_.SetStatus(text); }
  void SetCaption(std::string_view cell, std::string_view caption) override {
    captions_[std::string(cell)] = caption;
  }
  void SetHint(std::string_view cell, std::string_view hint) override { terminal_.SetHint(cell, hint); }
  void SetFill(std::string_view cell, uint32_t bgr) override {
    if (bgr == kColorRed) {
      current_ = TestOfCell(cell);
      started_ = std::chrono::steady_clock::now();
      ShowProgress();
    } else if (current_ && current_->mbs_cell == cell) {
      current_.reset();
    }
  }
  void SetTextColor(std::string_view cell, uint32_t bgr) override { terminal_.SetTextColor(cell, bgr); }
  void ShowMessage(std::string_view text) override { terminal_.ShowMessage(text); }
  void Announce(std::string_view text) override { terminal_.Announce(text); }
  void ShowError(std::string_view text) override { terminal_.ShowError(text); }
  bool AskYesNo(std::string_view title, std::string_view question) override {
    return terminal_.AskYesNo(title, question);
  }
  void ProcessMessages() override {
    const auto now = std::chrono::steady_clock::now();
    if (current_ && now - last_drawn_ >= std::chrono::milliseconds(250)) ShowProgress();
  }
  bool StopRequested() override { return terminal_.StopRequested(); }

  bool HasCaption(const char* cell) const { return captions_.count(cell) > 0; }
  std::string Caption(const char* cell, const char* before_first_run) const {
    auto it = captions_.find(cell);
    return it == captions_.end() ? before_first_run : it->second;
  }

 private:
  struct RunningTest {
    std::string name;
    std::string mbs_cell;
    int64_t limit_ms;
  };

  std::optional<RunningTest> TestOfCell(std::string_view mbs_cell) const {
    const RunSettings& s = settings_;
    const struct {
      const char* cell;
      const char* name;
      int64_t limit_ms;
    } tests[] = {
        {"AdvSmoothLabel31", "Seq 4MB read", 8000 * s.TestSizeGB},
        {"AdvSmoothLabel27", "4K read", s.def_bench_RR_ms},
        {"AdvSmoothLabel37", "4K QD4 read", s.def_bench_RR_ms},
        {"AdvSmoothLabel42", "4K QD16 read", s.def_bench_RR_ms},
        {"AdvSmoothLabel29", "32K read", s.RandomReadRunMs},
        {"AdvSmoothLabel30", "128K read", s.RandomReadRunMs},
        {"AdvSmoothLabel47", "Seq 4MB write (creating the test file)", 90'000 * s.TestSizeGB},
        {"AdvSmoothLabel52", "4K write", s.def_bench_RW_ms},
        {"AdvSmoothLabel62", "4K QD4 write", s.def_bench_RW_ms},
        {"AdvSmoothLabel67", "4K QD16 write", s.def_bench_RW_ms},
        {"AdvSmoothLabel28", "8K read", s.RandomReadRunMs},
        {"AdvSmoothLabel82", "Seq 64K write (creating the write test file)", 50'000 * s.TestSizeGB},
    };
    for (const auto& t : tests)
      if (mbs_cell == t.cell) return RunningTest{t.name, t.cell, t.limit_ms};
    return std::nullopt;
  }

  void ShowProgress() {
    if (!current_) return;
    last_drawn_ = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(last_drawn_ - started_).count();
    terminal_.Progress(current_->name + "  " + FormatFixed(elapsed, 1) + " s of at most " +
                       FormatFixed(current_->limit_ms / 1000.0L, 1) + " s");
  }

  TerminalHost& terminal_;
  const RunSettings& settings_;
  std::map<std::string, std::string> captions_;
  std::optional<RunningTest> current_;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point last_drawn_{};
};

std::string Column(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void PrintSection(const ProgressHost& host, const NoteMarks& marks, const char* heading, const char* mb_heading,
                  std::span<const PageRow> rows) {
  std::cout << Column(heading, 8) << Column("Resp. time", 14) << Column(mb_heading, 14) << Column("IOPS", 14)
            << Column("MB/s", 12) << '\n';
  for (const PageRow& row : rows) {
    std::cout << Column(row.test, 8) << Column(host.Caption(row.cells[0], "-.-- ms"), 14);
    for (int i = 1; i < 4; ++i) std::cout << Column(host.Caption(row.cells[i], "--"), i == 3 ? 12 : 14);
    std::cout << marks.Mark(heading, row.test) << '\n';
  }
}

void PrintPage(const ProgressHost& host, const NoteMarks& marks) {
  PrintSection(host, marks, "Read", "MB read", kReadRows);
  PrintSection(host, marks, "Write", "MB written", kWriteRows);
  for (const PageRow& row : kEnterpriseRows)
    if (host.HasCaption(row.cells[3])) {
      std::cout << '\n';
      PrintSection(host, marks, "Enterp.", "MB", kEnterpriseRows);
      break;
    }
}

// The page row a test by its command-line name fills, under its heading.
struct TestRow {
  const char* name;
  const char* heading;
  const char* mb_heading;
  const PageRow& row;
};
constexpr TestRow kTestRows[] = {
    {"seq-read", "Read", "MB read", kReadRows[0]},
    {"4k", "Read", "MB read", kReadRows[1]},
    {"4k-qd4", "Read", "MB read", kReadRows[2]},
    {"4k-qd16", "Read", "MB read", kReadRows[3]},
    {"32k", "Read", "MB read", kReadRows[4]},
    {"128k", "Read", "MB read", kReadRows[5]},
    {"seq-write", "Write", "MB written", kWriteRows[0]},
    {"4k-write", "Write", "MB written", kWriteRows[1]},
    {"4k-qd4-write", "Write", "MB written", kWriteRows[2]},
    {"4k-qd16-write", "Write", "MB written", kWriteRows[3]},
    {"8k", "Enterp.", "MB", kEnterpriseRows[0]},
    {"seq64k", "Enterp.", "MB", kEnterpriseRows[1]},
    // The whole-disk reads fill the read page's 4K rows.
    {"4k-qd1-phy", "PHY", "MB read", kReadRows[1]},
    {"4k-qd4-phy", "PHY", "MB read", kReadRows[2]},
};

const TestRow& RowOfTest(const std::string& name) {
  for (const TestRow& t : kTestRows)
    if (name == t.name) return t;
  throw std::logic_error("no page row for the test " + name);
}

nlohmann::ordered_json ResultJson(const bench::TestResult& result) {
  const store::BenchmarkDetailRow& r = result.row;
  nlohmann::ordered_json out;
  out["Description"] = r.Description;
  out["Seq_Random"] = r.Seq_Random;
  out["ReadWriteMix"] = r.ReadWriteMix;
  out["BlockSize"] = r.BlockSize;
  out["QD"] = r.QD;
  out["RespTime"] = r.RespTime;
  out["MB_read"] = r.MB_read;
  out["IOPS"] = r.IOPS;
  out["MBs"] = r.MBs;
  out["RespTime_Min_ms"] = r.RespTime_Min_ms ? nlohmann::ordered_json(*r.RespTime_Min_ms) : nullptr;
  out["RespTime_Max_ms"] = r.RespTime_Max_ms ? nlohmann::ordered_json(*r.RespTime_Max_ms) : nullptr;
  if (result.latency) {
    const auto ms = [](int64_t ns) { return static_cast<double>(ns) / 1e6; };
    out["RespTime_p50_ms"] = ms(result.latency->p50);
    out["RespTime_p90_ms"] = ms(result.latency->p90);
    out["RespTime_p99_ms"] = ms(result.latency->p99);
    out["RespTime_p99_9_ms"] = ms(result.latency->p99_9);
    out["RespTime_p99_99_ms"] = ms(result.latency->p99_99);
  }
  return out;
}

enum class Action { Run, Read, Write, Test };

struct ActionOptions {
  Action action = Action::Run;
  std::string test_name;
};

void PrintLatency(const bench::TestResult& result) {
  if (!result.latency || result.latency->p50 <= 0) return;
  const auto ms = [](int64_t ns) { return FormatFixed(ns / 1e6L, 5); };
  const workbench::LatencyPercentiles& p = *result.latency;
  std::cout << result.row.Description << ": latency p50/p90/p99/p99.9/p99.99 (ms) " << ms(p.p50) << "/"
            << ms(p.p90) << "/" << ms(p.p99) << "/" << ms(p.p99_9) << "/" << ms(p.p99_99) << '\n';
}

nlohmann::ordered_json ResultsJson(const bench::BenchContext& bench) {
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const bench::TestResult& result : bench.results) results.push_back(ResultJson(result));
  return results;
}

// One test: its own row and figures. The scores and the clipboard line
// belong to whole sequences, and a test file made first is not its result.
void PrintTestResult(CliContext& context, const bench::BenchContext& bench, const ProgressHost& host,
                     const std::string& name) {
  if (context.options.json) {
    nlohmann::ordered_json out;
    out["complete"] = true;
    out["results"] = ResultsJson(bench);
    out["notes"] = NotesJson(bench.results);
    PrintJson(out);
    return;
  }
  const TestRow& test = RowOfTest(name);
  const NoteMarks marks(bench.results);
  PrintSection(host, marks, test.heading, test.mb_heading, std::span<const PageRow>(&test.row, 1));
  if (!bench.results.empty()) PrintLatency(bench.results.back());
  marks.PrintTexts(std::cout);
}

void PrintResults(CliContext& context, const bench::BenchContext& bench, const ProgressHost& host,
                  const std::string& clipboard) {
  const bench::BenchScores& s = bench.scores;
  const bool total_shown = bench::TotalScoreShown(s);
  if (context.options.json) {
    nlohmann::ordered_json out;
    out["complete"] = true;
    out["results"] = ResultsJson(bench);
    out["READ_PTS"] = static_cast<double>(s.TotPointsRead);
    out["WRITE_PTS"] = static_cast<double>(s.TotPointsWrite);
    out["TOTAL_PTS"] = static_cast<double>(s.TotPointsRead + s.TotPointsWrite);
    out["Clipboard"] = clipboard;
    out["notes"] = NotesJson(bench.results);
    PrintJson(out);
    return;
  }
  const NoteMarks marks(bench.results);
  PrintPage(host, marks);
  marks.PrintTexts(std::cout);
  std::cout << '\n'
            << "Read score  " << FormatFixed(s.TotPointsRead, 2) << '\n'
            << "Write score " << FormatFixed(s.TotPointsWrite, 2) << '\n'
            << "Total score " << (total_shown ? FormatFixed(s.TotPointsRead + s.TotPointsWrite, 2) : "SCORE") << '\n';
  for (const bench::TestResult& result : bench.results) PrintLatency(result);
  std::cout << '\n' << clipboard << '\n';
}

// Why an action did not measure all it defines; empty when it did. A stop
// comes first, then what a test says of itself, then the first message the
// action showed.
std::string Shortfall(const CliContext& context, const bench::BenchContext& bench, bool ok, size_t shown_before) {
  if (bench.host.StopRequested()) return "Stopped.";
  for (const bench::TestResult& result : bench.results)
    if (!result.failure.empty()) return result.failure;
  if (ok) return {};
  return context.host.FirstShownAfter(shown_before, "The action did not finish.");
}

void RunBenchmarkCommand(CliContext& context, const ActionOptions& options) {
  std::unique_ptr<Application> application = StartSession(context);
  if (!application) return;
  RunSettings& settings = application->settings;
  const bool whole_disk =
      options.action == Action::Test && bench::FindBenchmarkTest(options.test_name)->whole_disk;
  if (!whole_disk && !CheckTestFolder(context, settings)) {
    EndSession(context, std::move(application));
    return;
  }
  ProgressHost host(context.host, settings);
  SQLite::Database* db = application->database() ? &application->database()->Sql() : nullptr;
  try {
    if (db != nullptr) {
      DescribeTestDrive(*db, settings, host);
    }
    // The windows are made at start-up, before any size is chosen: the read
    // window's range is that of the start-up test size.
    workbench::Workbench read_workbench(workbench::WorkbenchKind::Read, RunSettings{});
    workbench::Workbench write_workbench(workbench::WorkbenchKind::Write, RunSettings{});
    bench::BenchContext bench{settings, host, application->scores, db, application->Current_Bench_UID,
                              read_workbench, write_workbench};
    const size_t shown_before = context.host.shown.size();
    bool ok = false;
    switch (options.action) {
      case Action::Run: {
        const bench::RunDescription description{Trimmed(TCProcessorInformation().ProcName()),
                                                "Drives : \nNotes : "};
        ok = bench::RunFullBenchmark(bench, description);
        break;
      }
      case Action::Read: ok = bench::RunReadSequence(bench); break;
      case Action::Write: ok = bench::RunWriteSequence(bench); break;
      case Action::Test: ok = bench::RunTest(bench, *bench::FindBenchmarkTest(options.test_name)); break;
    }
    context.host.EndProgress();
    const std::string shortfall = Shortfall(context, bench, ok, shown_before);
    if (shortfall.empty() && options.action == Action::Test) {
      PrintTestResult(context, bench, host, options.test_name);
    } else if (shortfall.empty()) {
      PrintResults(context, bench, host,
                   ClipboardLine(application->settings_values.Nickname, application->scores.TotPointsRead,
                                 application->scores.TotPointsWrite, settings));
    } else {
      if (shortfall == "Stopped.") context.host.ShowMessage(shortfall);
      ReportIncomplete(context, shortfall);
    }
  } catch (const std::exception& error) {
    ReportIncomplete(context, error.what());
  }
  EndSession(context, std::move(application));
}

// `drive` empty: every run; else only the runs of that drive.
void PrintHistory(CliContext& context, const std::string& drive) {
  std::unique_ptr<Application> application = StartSession(context, DataFolderUse::ReadsOnly);
  if (!application) return;
  try {
    if (application->database() == nullptr) throw std::runtime_error("The database is not available.");
    std::vector<store::StoredBenchmark> runs = store::ListBenchmarks(application->database()->Sql());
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
        item["notes"] = StoredNotesJson(application->database()->Sql(), run.UID);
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
  } catch (const std::exception& error) {
    context.host.ShowError(error.what());
    context.exit_code = kExitFailed;
  }
  EndSession(context, std::move(application));
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  const auto add = [&app, &context](const char* name, const char* description, Action action) {
    auto options = std::make_shared<ActionOptions>();
    options->action = action;
    CLI::App* command = app.add_subcommand(name, description);
    command->add_flag("--json", context.options.json, "Print JSON");
    command->callback([&context, options] { RunBenchmarkCommand(context, *options); });
    return std::pair{command, options};
  };
  add("run", "The full benchmark, stored as history", Action::Run)
      .first->add_flag("--keep-files", context.options.keep_files, kKeepFilesHelp);
  add("read", "The read tests (\"Run read\")", Action::Read);
  add("write", "The write tests (\"Run write\")", Action::Write);
  auto [test, test_options] = add("test", "One test of the Benchmarks page", Action::Test);
  std::vector<std::string> names;
  for (const bench::NamedTest& t : bench::BenchmarkTests()) names.emplace_back(t.name);
  test->add_option("name", test_options->test_name, "The test")->required()->check(CLI::IsMember(names));
  test->add_flag("--keep-files", context.options.keep_files, kKeepFilesHelp);

  CLI::App* history = app.add_subcommand("history", "The stored benchmark runs with their test rows");
  history->add_flag("--json", context.options.json, "Print JSON");
  auto history_drive = std::make_shared<std::string>();
  history->add_option("--drive", *history_drive, "Only the runs of this drive (its DRIVE text)");
  history->callback([&context, history_drive] { PrintHistory(context, *history_drive); });
});

}  // namespace
}  // namespace zv::cli
