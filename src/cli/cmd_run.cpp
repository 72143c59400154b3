// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli run, read, write and test NAME: the Benchmarks page's buttons.
// Results are printed as the page's rows show them; a terminal sees which
// test runs and for how long against its limit.

#include <memory>
#include <string>
#include <vector>

#include "bench/catalog.h"
#include "bench/run_sequence.h"
#include "cli/bench_report.h"
#include "cli/session.h"
#include "platform/trimmed.h"
#include "store/database.h"
#include "sysinfo/run_identity.h"
#include "sysinfo/system_info.h"
#include "workbench/workbench.h"

namespace zv::cli {
namespace {

enum class Action { Run, Read, Write, Test };

struct ActionOptions {
  Action action = Action::Run;
  std::string test_name;
};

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

void RunBenchmarkCommand(CliContext& context, const ActionOptions& options, Application& application) {
  RunSettings& settings = application.settings;
  const bench::BenchTest* test =
      options.action == Action::Test ? &bench::TestById(options.test_name) : nullptr;
  if (!(test && test->whole_disk) && !CheckTestFolder(context, settings)) return;
  TerminalHost& host = context.host;
  host.FollowTests(settings);
  SQLite::Database* db = application.database() ? &application.database()->Sql() : nullptr;
  if (db != nullptr) DescribeTestDrive(*db, settings, host);
  // The windows are made at start-up, before any size is chosen: the read
  // window's range is that of the start-up test size.
  workbench::Workbench read_workbench(workbench::WorkbenchKind::Read, RunSettings{});
  workbench::Workbench write_workbench(workbench::WorkbenchKind::Write, RunSettings{});
  bench::BenchContext bench{settings, host, application.scores, db, application.Current_Bench_UID,
                            read_workbench, write_workbench};
  // A full run gathers its own as it opens its history row.
  bench.identity = GatherRunIdentity(settings, "benchmark", "threads");
  const size_t shown_before = host.shown.size();
  bool ok = false;
  switch (options.action) {
    case Action::Run: {
      const bench::RunDescription description{Trimmed(TCProcessorInformation().ProcName()), "Drives : \nNotes : "};
      ok = bench::RunFullBenchmark(bench, description);
      break;
    }
    case Action::Read: ok = bench::RunReadSequence(bench); break;
    case Action::Write: ok = bench::RunWriteSequence(bench); break;
    case Action::Test: ok = bench::RunTest(bench, *test); break;
  }
  host.EndProgress();
  if (!bench.identity->ENDED_UTC) bench.identity->ENDED_UTC = UtcNow();
  const std::string shortfall = Shortfall(context, bench, ok, shown_before);
  if (shortfall.empty() && test != nullptr) {
    PrintTestResult(context, bench, *test);
  } else if (shortfall.empty()) {
    PrintResults(context, bench,
                 ClipboardLine(application.settings_values.Nickname, application.scores.TotPointsRead,
                               application.scores.TotPointsWrite, settings));
  } else {
    if (shortfall == "Stopped.") host.ShowMessage(shortfall);
    ReportIncomplete(context, shortfall);
  }
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  const auto add = [&app, &context](const char* name, const char* description, Action action) {
    auto options = std::make_shared<ActionOptions>();
    options->action = action;
    CLI::App* command = app.add_subcommand(name, description);
    command->add_flag("--json", context.options.json, "Print JSON");
    command->callback([&context, options] {
      WithSession(context, DataFolderUse::Stores,
                  [&](Application& application) { RunBenchmarkCommand(context, *options, application); });
    });
    return std::pair{command, options};
  };
  add("run", "The full benchmark, stored as history", Action::Run)
      .first->add_flag("--keep-files", context.options.keep_files, kKeepFilesHelp);
  add("read", "The read tests (\"Run read\")", Action::Read);
  add("write", "The write tests (\"Run write\")", Action::Write);
  auto [test, test_options] = add("test", "One test of the Benchmarks page", Action::Test);
  std::vector<std::string> names;
  for (const bench::BenchTest& t : bench::BenchTests()) names.emplace_back(t.id);
  test->add_option("name", test_options->test_name, "The test")->required()->check(CLI::IsMember(names));
  test->add_flag("--keep-files", context.options.keep_files, kKeepFilesHelp);
});

}  // namespace
}  // namespace zv::cli
