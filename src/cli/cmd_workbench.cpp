// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli workbench read|write|mixed: one run of a threaded queue-depth
// workbench window on the test files of the drive, as its menu item opens it.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/result_notes.h"
#include "cli/run_document.h"
#include "cli/session.h"
#include "core/test_file_action.h"
#include "core/text_format.h"
#include "core/throughput.h"
#include "plausibility/rules.h"
#include "platform/drive_temperature.h"
#include "store/settings_table.h"
#include "sysinfo/run_identity.h"
#include "testfiles/test_files.h"
#include "workbench/uring_engine.h"
#include "workbench/workbench.h"
#include "workbench/worker_plan.h"

namespace zv::cli {
namespace {

using workbench::Workbench;
using workbench::WorkbenchEngine;
using workbench::WorkbenchKind;
using workbench::WorkbenchTotals;

// queue_depth and run_ms are optional so that, when left out, the window's start value and the
// stored run length apply unchanged.
struct WorkbenchOptions {
  std::string kind;
  std::optional<int> queue_depth;
  std::string block = "4K";
  std::optional<int64_t> run_ms;
  std::string engine = "threads";
};

// The IsMember check on the kind argument lets only these three names through, so kKinds.at never
// meets an unknown key.
const std::map<std::string, WorkbenchKind> kKinds{
    {"write", WorkbenchKind::Write}, {"read", WorkbenchKind::Read}, {"mixed", WorkbenchKind::Mixed}};

// The menu items make the test files the window needs before showing it.
void EnsureTestFiles(WorkbenchKind kind, RunSettings& settings, Host& host) {
  // TestFileContext takes references to these point counters, which this command fills but never
  // reads.
  long double seq_write_points = 0, seq_write64_points = 0;
  TestFileContext files{settings, host, seq_write_points, seq_write64_points, {}};
  // Read and mixed runs need the read file, and write and mixed runs need the write file, so a
  // mixed run makes both.
  if (kind != WorkbenchKind::Write) EnsureReadTestFile(files);
  if (kind != WorkbenchKind::Read) EnsureWriteTestFile(files);
}

// A test file the run uses that does not hold the test size, never made
// whole or cut short under the run: its requests past the end transfer
// nothing, and the figures would count them as a slow drive. "" when both
// hold it.
std::string ShortTestFile(WorkbenchKind kind, const RunSettings& settings) {
  // The test size in bytes: with TestSizeGB 1, size is 1073741824, shown as 1024 MB after the
  // shift by 20.
  const int64_t size = settings.TestSizeGB << 30;
  std::vector<std::string> paths;
  if (kind != WorkbenchKind::Write) paths.push_back(settings.ReadTestFileName);
  if (kind != WorkbenchKind::Read) paths.push_back(settings.WriteTestFileName);
  for (const std::string& path : paths) {
    const int64_t held = BenchFileSize(settings, path);
    // A negative size from BenchFileSize is reported as 0 MB; the first short file found is the
    // one named.
    if (held < size)
      return "The test file " + path + " holds " + std::to_string(held < 0 ? 0 : held >> 20) + " of " +
             std::to_string(size >> 20) + " MB: the run measured less than it defines.";
  }
  return {};
}

// The setting whose run length --ms overrides for one run, with its range.
const store::Setting& RunLengthSetting(WorkbenchKind kind) {
  // Mixed leaves the switch and takes the mixed-I/O setting, as does any value outside the enum.
  switch (kind) {
    case WorkbenchKind::Write: return *store::FindSetting("def_bench_RW_ms");
    case WorkbenchKind::Read: return *store::FindSetting("def_bench_RR_ms");
    case WorkbenchKind::Mixed: break;
  }
  return *store::FindSetting("def_bench_MixedIO_ms");
}

void SetRunLength(WorkbenchKind kind, RunSettings& settings, int64_t ms) {
  switch (kind) {
    case WorkbenchKind::Write: settings.def_bench_RW_ms = ms; break;
    case WorkbenchKind::Read: settings.def_bench_RR_ms = ms; break;
    case WorkbenchKind::Mixed: settings.def_bench_MixedIO_ms = ms; break;
  }
}

// "workbench-read-4k-qd32": the kind, block size and depth it ran at.
std::string WorkbenchResultId(const Workbench& bench) {
  static const std::map<WorkbenchKind, const char*> kNames{
      {WorkbenchKind::Write, "write"}, {WorkbenchKind::Read, "read"}, {WorkbenchKind::Mixed, "mixed"}};
  const WorkbenchTotals& t = bench.Totals();
  // A 4096-byte block at 32 workers gives "workbench-write-4k-qd32"; the block size is divided
  // down to whole KiB.
  return std::string("workbench-") + kNames.at(bench.kind()) + "-" + std::to_string(t.BlockSize / 1024) + "k-qd" +
         std::to_string(t.NumThreads);
}

// The run as the plausibility rules judge a test: one result whose notes
// the JSON and the text show as the benchmark's do.
std::vector<bench::TestResult> JudgedRun(const Workbench& bench, const RunSettings& settings,
                                         const plausibility::DriveFacts& drive,
                                         const std::optional<DriveTemperature>& hottest) {
  const WorkbenchTotals& t = bench.Totals();
  // Exactly one result, so callers index judged[0] for the id and the notes.
  std::vector<bench::TestResult> judged(1);
  judged[0].id = WorkbenchResultId(bench);
  judged[0].row.Description = bench.Caption();
  judged[0].course.iops_per_second = t.IopsPerSecond;
  // The rules see the caption, the overall MB/s, the compression level, the per-second IOPS course
  // and the hottest drive temperature read around the run.
  judged[0].notes = plausibility::Judge(drive, {judged[0].row.Description, static_cast<double>(t.t_MBs),
                                                settings.CompressionLevel, judged[0].course, hottest});
  return judged;
}

nlohmann::ordered_json TotalsJson(const Workbench& bench, const std::vector<bench::TestResult>& judged,
                                  const store::RunIdentityRow& identity) {
  static const std::map<WorkbenchKind, const char*> kMix{
      {WorkbenchKind::Write, "Write"}, {WorkbenchKind::Read, "Read"}, {WorkbenchKind::Mixed, "Mixed"}};
  const WorkbenchTotals& t = bench.Totals();
  // The document starts from the run identity fields, and the workbench figures are added to it.
  nlohmann::ordered_json out = RunDocument(identity, -1);
  out["id"] = judged[0].id;
  out["Description"] = bench.Caption();
  out["Seq_Random"] = "Random";
  out["ReadWriteMix"] = kMix.at(bench.kind());
  out["BlockSize"] = t.BlockSize;
  out["QD"] = t.NumThreads;
  // The mean time of one request of one worker, as the window's label.
  const long double worker_mbs = t.t_RunTime > 0 ? t.t_MB / (t.t_RunTime / 1000) : 0;
  out["RespTime"] = static_cast<double>(ThroughputFormulas::ResponseTimeMs(worker_mbs, t.BlockSize));
  out["MB_read"] = static_cast<double>(t.t_MB);
  out["Bytes"] = t.t_Bytes;
  out["IOPS"] = static_cast<double>(t.t_IOPS);
  out["MBs"] = static_cast<double>(t.t_MBs);
  out["RunTime_ms"] = static_cast<double>(t.t_RunTime);
  // With no timed request, min and max are null and the percentile keys are left out altogether.
  if (t.TimedRequests > 0) {
    const workbench::LatencyPercentiles p = workbench::ReportedPercentiles(t.Latency);
    // Percentiles are held in nanoseconds: 250000 ns becomes 0.25 ms.
    const auto ms = [](int64_t ns) { return static_cast<double>(ns) / 1e6; };
    out["RespTime_Min_ms"] = static_cast<double>(workbench::TicksToMs(t.minAccTime));
    out["RespTime_Max_ms"] = static_cast<double>(workbench::TicksToMs(t.maxAccTime));
    out["RespTime_p50_ms"] = ms(p.p50);
    out["RespTime_p90_ms"] = ms(p.p90);
    out["RespTime_p99_ms"] = ms(p.p99);
    out["RespTime_p99_9_ms"] = ms(p.p99_9);
    out["RespTime_p99_99_ms"] = ms(p.p99_99);
  } else {
    out["RespTime_Min_ms"] = nullptr;
    out["RespTime_Max_ms"] = nullptr;
  }
  out["Log"] = bench.Log();
  out["IopsPerSecond"] = t.IopsPerSecond;
  out["notes"] = NotesJson(judged);
  out["complete"] = true;
  return out;
}

// Without --qd the window's own start depth stays; a depth outside the slider's inclusive range is
// a usage error and stops the run.
bool UsableQueueDepth(CliContext& context, const WorkbenchOptions& options, Workbench& bench) {
  if (!options.queue_depth) return true;
  if (*options.queue_depth < bench.SliderMinimum() || *options.queue_depth > bench.SliderMaximum()) {
    context.host.ShowError("--qd " + std::to_string(*options.queue_depth) + ": the " + options.kind +
                           " workbench runs " + std::to_string(bench.SliderMinimum()) + " to " +
                           std::to_string(bench.SliderMaximum()) + " workers");
    context.exit_code = kExitUsage;
    return false;
  }
  bench.SetQueueDepth(*options.queue_depth);
  return true;
}

void PrintTotals(CliContext& context, const Workbench& bench, const std::vector<bench::TestResult>& judged,
                 const store::RunIdentityRow& identity) {
  if (context.options.json) {
    PrintJson(TotalsJson(bench, judged, identity));
    return;
  }
  PrintIdentityHeader(std::cout, identity, -1);
  // marks gives the IOPS line the mark of the run's notes, and PrintTexts then prints the note
  // texts under the totals.
  NoteMarks marks;
  for (const std::string& line : bench.Log()) std::cout << line << '\n';
  std::cout << bench.MBLabel() << '\n'
            << bench.Label2() << '\n'
            << bench.MBsLabel() << '\n'
            << "IOPS " << FormatFixed(bench.Totals().t_IOPS, 2) << marks.Mark(&judged[0]) << '\n';
  marks.PrintTexts(std::cout);
}

// The engine --engine names. io_uring where the system refuses it is a
// failed run; auto then takes the defined engine and says so.
std::optional<WorkbenchEngine> ChooseEngine(CliContext& context, const std::string& engine) {
  // threads is chosen without probing the system; only io_uring and auto ask whether io_uring is
  // refused.
  if (engine == "threads") return WorkbenchEngine::Threads;
  const std::string refused = workbench::UringRefusal();
  if (refused.empty()) return WorkbenchEngine::IoUring;
  // An explicit io_uring that the system refuses ends the run incomplete, while auto says why and
  // falls back to threads.
  if (engine == "io_uring") {
    ReportIncomplete(context, refused);
    return std::nullopt;
  }
  context.host.ShowMessage(refused + "; running the threads engine instead.");
  return WorkbenchEngine::Threads;
}

// The run itself, on a session whose options were accepted.
void RunOnDrive(CliContext& context, const WorkbenchOptions& options, Application& application) {
  const WorkbenchKind kind = kKinds.at(options.kind);
  RunSettings& settings = application.settings;
  if (!CheckTestFolder(context, settings)) return;
  // run_ms was checked against the setting's range before the session opened; it changes only this
  // run's settings, which are not saved here.
  if (options.run_ms) SetRunLength(kind, settings, *options.run_ms);

  // The windows are made at start-up, before the settings are loaded: the
  // read window's range is that of the start-up test size.
  Workbench bench(kind, RunSettings{});
  // The slider range and defaults come from the loaded settings here, so the queue depth is
  // checked and set only after this call.
  bench.PrepareToShow(settings);
  if (!UsableQueueDepth(context, options, bench)) return;
  bench.SelectBlockSize(*Workbench::BlockSizeItemOf(options.block));
  const std::optional<WorkbenchEngine> engine = ChooseEngine(context, options.engine);
  if (!engine) return;
  bench.SetEngine(*engine);

  // Messages shown from here on belong to this run, and FirstShownAfter picks the first of them as
  // the reason for an incomplete run.
  const size_t shown_before = context.host.shown.size();
  const auto stopped = [&] {
    context.host.ShowMessage("Stopped.");
    ReportIncomplete(context, "Stopped.");
  };
  // The files are made and measured under one hold, so another process
  // can't rewrite them between the two.
  auto hold = std::make_unique<TestFileAction>(settings);
  if (!hold->held()) return ReportIncomplete(context, hold->refusal());
  hold->Announce(context.host);
  try {
    EnsureTestFiles(kind, settings, context.host);
  } catch (const TestFolderError& e) {
    return ReportIncomplete(context, e.what());
  }
  if (context.host.StopRequested()) return stopped();
  // The files are checked once before the run, so a short file is reported instead of being
  // measured.
  if (const std::string fault = ShortTestFile(kind, settings); !fault.empty()) {
    // The creation has said why its file came out short.
    return ReportIncomplete(context, context.host.FirstShownAfter(shown_before, fault));
  }

  // The identity records the engine actually chosen after any fallback; ENDED_UTC is filled once
  // the workers finish.
  store::RunIdentityRow identity =
      GatherRunIdentity(settings, "workbench", *engine == WorkbenchEngine::IoUring ? "io_uring" : "threads");
  context.host.TimedActionStarted(std::string(bench.Caption()) + ": " + bench.DialText() + ", " + options.block + " blocks",
                                  std::chrono::milliseconds(workbench::RunLengthMs(kind, settings)));
  const plausibility::DriveFacts drive = plausibility::ReadDriveFacts(BenchFolder(settings));
  // The temperature is read before and after the run, and Hotter keeps the higher of the two for
  // the plausibility rules.
  std::optional<DriveTemperature> hottest = ReadDriveTemperature(drive.temperature_sensor);
  if (!bench.Start(std::move(hold), settings)) {
    // A refused start says why as the last line of its log.
    return ReportIncomplete(context, bench.Log().empty() ? "The workbench did not start." : bench.Log().back());
  }
  // This blocks until every worker ends or a stop is asked for; the timed action and the progress
  // display are closed after it.
  workbench::WaitForWorkers(bench, context.host);
  context.host.TimedActionEnded();
  context.host.EndProgress();
  identity.ENDED_UTC = UtcNow();
  hottest = Hotter(hottest, ReadDriveTemperature(drive.temperature_sensor));

  if (context.host.StopRequested()) return stopped();
  // The files are checked again after the run, so a file cut short during it also makes the run
  // incomplete.
  if (const std::string fault = ShortTestFile(kind, settings); !fault.empty()) return ReportIncomplete(context, fault);
  // A run in which no request was timed has no figures to judge, so it is reported incomplete with
  // the first message it showed.
  if (bench.Totals().TimedRequests == 0)
    return ReportIncomplete(context, context.host.FirstShownAfter(shown_before, "No request transferred data."));
  PrintTotals(context, bench, JudgedRun(bench, settings, drive, hottest), identity);
}

void RunWorkbenchCommand(CliContext& context, const WorkbenchOptions& options) {
  // --ms is checked against the stored run-length setting's own min and max before any session
  // opens, giving kExitUsage and no run when outside.
  const store::Setting& run_length = RunLengthSetting(kKinds.at(options.kind));
  if (options.run_ms && (*options.run_ms < run_length.min || *options.run_ms > run_length.max)) {
    context.host.ShowError("--ms " + std::to_string(*options.run_ms) + ": the run length takes " +
                           std::to_string(run_length.min) + " to " + std::to_string(run_length.max) + " ms, as " +
                           std::string(run_length.column) + " does");
    context.exit_code = kExitUsage;
    return;
  }
  WithSession(context, DataFolderUse::Stores, [&](Application& application) { RunOnDrive(context, options, application); });
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  auto options = std::make_shared<WorkbenchOptions>();
  CLI::App* command = app.add_subcommand("workbench", "Run a threaded queue-depth workbench on the drive's test files");
  command->add_option("kind", options->kind, "read, write or mixed")->required()->check(CLI::IsMember({"read", "write", "mixed"}));
  command->add_option("--qd", options->queue_depth, "Queue depth: worker threads (default: the window's start value)");
  command->add_option("--block", options->block, "Block size: 1K, 4K, 8K, 16K, 32K, 64K, 128K, 256K or 512K")
      ->check(CLI::IsMember(std::vector<std::string>(Workbench::BlockSizeItems().begin(), Workbench::BlockSizeItems().end())));
  command->add_option("--ms", options->run_ms, "Run length of each worker in ms, 1000..60000 (default: the settings')");
  command->add_option("--engine", options->engine,
                      "threads (one per request in flight, the benchmark's), io_uring (one thread keeps the whole "
                      "depth in flight), or auto (io_uring where the system allows it)")
      ->check(CLI::IsMember({"threads", "io_uring", "auto"}));
  // --keep-files is stored in the shared options and is not read in this file.
  command->add_flag("--keep-files", context.options.keep_files, kKeepFilesHelp);
  command->add_flag("--json", context.options.json, "Print JSON");
  command->callback([&context, options] { RunWorkbenchCommand(context, *options); });
});

}  // namespace
}  // namespace zv::cli
